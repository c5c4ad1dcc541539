// List boxes. A sorted one keeps its strings in the order of ListOrder.h; a
// string equal to others goes after them.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/user/ListOrder.h"
#include "platform/user/dialogs/Internal.h"

namespace user::detail {
namespace {

// selection is -1 for none; inserts and deletes move it so that it keeps naming the same string.
struct ListState : WindowExtra {
  std::vector<std::string> items;
  bool sorted = false;
  int selection = -1;
};

// Where `item` goes in a sorted box: after every item it is not below. A
// string that comes in order (the way a large folder is filled) costs one
// comparison with the last item, any other a binary search.
int SortedPosition(const ListState& state, const std::string& item) {
  const auto& items = state.items;
  // An item not below the last one goes to the end without a search; upper_bound likewise places
  // an equal item after its equals, so equal strings stay in the order they were added.
  if (items.empty() || CompareListText(item, items.back()) >= 0) {
    return static_cast<int>(items.size());
  }
  return static_cast<int>(std::upper_bound(items.begin(), items.end(), item,
                                           [](const std::string& a, const std::string& b) {
                                             return CompareListText(a, b) < 0;
                                           }) -
                          items.begin());
}

LRESULT Find(const ListState& state, WPARAM start, const char* text, bool exact) {
  if (text == nullptr || state.items.empty()) {
    return LB_ERR;
  }
  const std::string wanted = ToLower(text);
  const int count = static_cast<int>(state.items.size());
  // A start outside 0 to count-1, such as LB_ERR passed as -1, begins at item 0; otherwise the
  // search begins after start and wraps, so with 4 items and start 2 it tries 3, 0, 1, 2.
  const int first = static_cast<int>(start) < 0 || static_cast<int>(start) >= count
                        ? 0
                        : static_cast<int>(start) + 1;
  // From the item after `start` round to `start` itself.
  for (int n = 0; n < count; ++n) {
    const int i = (first + n) % count;
    const std::string item = ToLower(state.items[i]);
    // Case-insensitive through ToLower: LB_FINDSTRING matches a prefix, so an empty text matches
    // the first item tried, while LB_FINDSTRINGEXACT needs the whole string.
    if (exact ? item == wanted : item.compare(0, wanted.size(), wanted) == 0) {
      return i;
    }
  }
  return LB_ERR;
}

LRESULT ListBoxMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CREATE) {
    auto state = std::make_shared<ListState>();
    // LBS_SORT is read only here, at creation; a style set later does not change the sorted flag.
    state->sorted = (GetWindowLongPtrA(hwnd, GWL_STYLE) & LBS_SORT) != 0;
    SetExtra(hwnd, std::move(state));
    return 0;
  }
  auto state = ExtraOf<ListState>(hwnd);
  if (!state) {
    // A message that arrives before WM_CREATE has attached the state gets default handling.
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  auto& items = state->items;
  const int count = static_cast<int>(items.size());
  // Going through LONG_PTR turns a wParam of -1 into index -1 rather than a large unsigned value.
  const auto index = static_cast<int>(static_cast<LONG_PTR>(wParam));
  switch (msg) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      const char* text = reinterpret_cast<const char*>(lParam);
      std::string item = text != nullptr ? text : "";
      int at = count;
      // Only LB_ADDSTRING sorts. LB_INSERTSTRING keeps the given place even in a sorted box, and
      // an index of -1 appends.
      if (msg == LB_ADDSTRING && state->sorted) {
        at = SortedPosition(*state, item);
      } else if (msg == LB_INSERTSTRING && index >= 0) {
        if (index > count) {
          return LB_ERR;
        }
        at = index;
      }
      items.insert(items.begin() + at, std::move(item));
      // Inserting at or before the selection moves it down one: with selection 2, an insert at 2
      // makes it 3, still the same string.
      if (state->selection >= at) {
        ++state->selection;
      }
      return at;
    }
    case LB_DELETESTRING:
      if (index < 0 || index >= count) {
        return LB_ERR;
      }
      items.erase(items.begin() + index);
      if (state->selection == index) {
        state->selection = -1;
      } else if (state->selection > index) {
        --state->selection;
      }
      // The answer is the number of strings left.
      return count - 1;
    case LB_RESETCONTENT:
      items.clear();
      state->selection = -1;
      return 0;
    case LB_SETCURSEL:
      if (index < 0 || index >= count) {
        // An out-of-range index, -1 included, clears the selection as well as returning LB_ERR.
        state->selection = -1;
        return LB_ERR;
      }
      state->selection = index;
      return index;
    case LB_GETCURSEL:
      return state->selection < 0 ? LB_ERR : state->selection;
    case LB_GETCOUNT:
      return count;
    case LB_GETTEXTLEN:
      return index < 0 || index >= count ? LB_ERR : static_cast<LRESULT>(items[index].size());
    case LB_GETTEXT: {
      char* buffer = reinterpret_cast<char*>(lParam);
      if (index < 0 || index >= count || buffer == nullptr) {
        return LB_ERR;
      }
      // Copies the string and its NUL, so the caller's buffer must hold at least LB_GETTEXTLEN + 1
      // bytes.
      std::memcpy(buffer, items[index].c_str(), items[index].size() + 1);
      return static_cast<LRESULT>(items[index].size());
    }
    case LB_FINDSTRINGEXACT:
      return Find(*state, wParam, reinterpret_cast<const char*>(lParam), true);
    case LB_FINDSTRING:
      return Find(*state, wParam, reinterpret_cast<const char*>(lParam), false);
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

LRESULT ListBoxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Each message that can change the contents or the selection is followed by Present(hwnd,
  // Aspect::kState), whether or not it returned LB_ERR.
  const LRESULT result = ListBoxMessage(hwnd, msg, wParam, lParam);
  switch (msg) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_SETCURSEL:
      Present(hwnd, Aspect::kState);
      break;
    default:
      break;
  }
  return result;
}

}  // namespace user::detail
