// Edit boxes. A single-line edit tells its dialog of every change of its
// text (EN_CHANGE), whether typed or set by the program; a multi-line one
// only of typed changes.

#include <algorithm>
#include <string>

#include "platform/user/dialogs/Internal.h"

namespace user::detail {
namespace {

// The selection is only stored and reported; typing ignores it and always works at the end of the
// text.
struct EditState : WindowExtra {
  DWORD selStart = 0;
  DWORD selEnd = 0;
};

bool IsMultiLine(HWND hwnd) {
  return (GetWindowLongPtrA(hwnd, GWL_STYLE) & ES_MULTILINE) != 0;
}

std::string TextOf(HWND hwnd) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(hwnd)) + 1, '\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

LRESULT EditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      SetExtra(hwnd, std::make_shared<EditState>());
      return 0;
    case WM_SETTEXT: {
      // The text is stored before EN_CHANGE goes out, so a parent that reads it on the
      // notification sees the new value.
      const LRESULT result = DefWindowProcA(hwnd, msg, wParam, lParam);
      if (!IsMultiLine(hwnd)) {
        NotifyParent(hwnd, EN_CHANGE);
      }
      return result;
    }
    case WM_CHAR: {
      // Typing: characters go to the end of the text, backspace takes the
      // last one away.
      if ((GetWindowLongPtrA(hwnd, GWL_STYLE) & ES_READONLY) != 0 || !IsWindowEnabled(hwnd)) {
        // A read-only or disabled box drops the character and sends no EN_CHANGE.
        return 0;
      }
      std::string text = TextOf(hwnd);
      // 8 is backspace; on empty text it changes nothing and sends no notification.
      if (wParam == 8) {
        if (text.empty()) {
          return 0;
        }
        text.pop_back();
      } else if (wParam == '\r' && IsMultiLine(hwnd)) {
        // Enter adds CRLF only in a multi-line box; in a single-line box '\r' reaches the last
        // branch and is dropped.
        text += "\r\n";
      } else if (wParam >= 0x20 && wParam <= 0xFF) {
        text.push_back(static_cast<char>(wParam));
      } else {
        return 0;
      }
      // Calling DefWindowProcA instead of sending WM_SETTEXT skips the WM_SETTEXT case above, so a
      // single-line box sends one EN_CHANGE, not two.
      DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
      NotifyParent(hwnd, EN_CHANGE);
      return 0;
    }
    case EM_SETSEL:
      if (auto state = ExtraOf<EditState>(hwnd)) {
        const auto length = static_cast<DWORD>(GetWindowTextLengthA(hwnd));
        // A negative value such as -1 means the end of the text, and larger values are cut to the
        // length: with 5 characters, EM_SETSEL(2, 99) stores 2 and 5.
        const auto clamp = [length](WPARAM v) {
          return static_cast<LONG_PTR>(v) < 0 ? length
                                              : std::min<DWORD>(static_cast<DWORD>(v), length);
        };
        state->selStart = clamp(wParam);
        state->selEnd = clamp(static_cast<WPARAM>(lParam));
      }
      return 0;
    case EM_GETSEL: {
      auto state = ExtraOf<EditState>(hwnd);
      const DWORD start = state ? state->selStart : 0;
      const DWORD end = state ? state->selEnd : 0;
      if (wParam != 0) {
        *reinterpret_cast<DWORD*>(wParam) = start;
      }
      if (lParam != 0) {
        *reinterpret_cast<DWORD*>(lParam) = end;
      }
      // The packed result keeps only the low 16 bits of each offset; the DWORD out-parameters
      // carry the full values.
      return static_cast<LRESULT>(MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end)));
    }
    case EM_SCROLLCARET:
      return TRUE;
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

}  // namespace user::detail
