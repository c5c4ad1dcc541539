// The properties of windows: parent and child ids, owner thread, text, class
// name, the window longs, the enabled and minimised states.

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/user/User.h"
#include "platform/user/core/Internal.h"
#include "platform/user/core/Window.h"

namespace user {

using detail::WindowTable;

// A WS_CHILD window reports its parent field; any other window reports its owner instead, so a
// top-level window answers with the window that owns it.
HWND GetParent(HWND hwnd) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  if (!window) {
    return nullptr;
  }
  return (window->style & WS_CHILD) != 0 ? window->parent : window->owner;
}

// Only the dialog's direct children are searched, in the order of its children list, and the first
// with a matching id wins; handles the table no longer knows are skipped, and grandchildren are
// never found.
HWND GetDlgItem(HWND dialog, int childId) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(dialog);
  if (!window) {
    return nullptr;
  }
  for (HWND child : window->children) {
    auto c = table.Find(child);
    if (c && c->id == childId) {
      return child;
    }
  }
  return nullptr;
}

// Only a WS_CHILD window reports its id. A top-level window or an unknown handle gives 0, although
// GWLP_ID stores an id for any window.
int GetDlgCtrlID(HWND hwnd) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  return window && (window->style & WS_CHILD) != 0 ? window->id : 0;
}

// Every known window is reported as belonging to the calling process, since the table holds this
// process's windows; an unknown handle sets the process id to 0 and returns 0.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  if (!window) {
    if (processId != nullptr) {
      *processId = 0;
    }
    return 0;
  }
  if (processId != nullptr) {
    *processId = static_cast<DWORD>(::getpid());
  }
  return static_cast<DWORD>(window->tid);
}

DWORD GetCurrentThreadId() {
  return static_cast<DWORD>(::gettid());
}

// The text goes through WM_SETTEXT, so the window procedure decides how it is kept; a null text is
// sent as an empty string.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!IsWindow(hwnd)) {
    return FALSE;
  }
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : ""))
             ? TRUE
             : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) {
    return 0;
  }
  // Cleared first so that a call on a window that no longer exists still leaves an empty string;
  // size travels as wParam to bound the copy WM_GETTEXT makes.
  buffer[0] = '\0';
  if (!IsWindow(hwnd)) {
    return 0;
  }
  return static_cast<int>(
      SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    return 0;
  }
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) {
    return 0;
  }
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  if (!window) {
    buffer[0] = '\0';
    return 0;
  }
  // At most size - 1 characters are copied and the buffer is always terminated: class "Button"
  // into a buffer of size 4 gives "But" and returns 3.
  const auto n =
      std::min<std::size_t>(window->className.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, window->className.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

// An unknown window and an unknown index both read as 0, so a result of 0 cannot tell failure from
// a stored zero.
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  if (!window) {
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_ID:
      return window->id;
    case GWL_STYLE:
      return static_cast<LONG_PTR>(window->style);
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(window->exStyle);
    case GWLP_USERDATA:
      return window->userData;
    case DWLP_MSGRESULT:
      return window->msgResult;
    default:
      return 0;
  }
}

// The table is changed under its lock inside SetWindowLongHere; only after that lock is released
// is a style change passed to Present. Other indices change the table alone.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  const LONG_PTR old = detail::SetWindowLongHere(hwnd, index, value);
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    detail::Present(hwnd, Aspect::kStyle);
  }
  return old;
}

namespace detail {
// Returns the previous value, or 0 for an unknown window or index. A GWLP_WNDPROC value of 0
// leaves the procedure as it is yet still returns the current one.
LONG_PTR SetWindowLongHere(HWND hwnd, int index, LONG_PTR value) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  if (!window) {
    return 0;
  }
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(window->proc);
      if (value != 0) {
        window->proc = reinterpret_cast<WNDPROC>(value);
      }
      break;
    case GWLP_ID:
      old = window->id;
      window->id = static_cast<int>(value);
      break;
    case GWL_STYLE:
      // Visibility changes go through ShowWindow.
      old = static_cast<LONG_PTR>(window->style);
      // WS_VISIBLE is taken from the window, not from value: writing a style without WS_VISIBLE to
      // a shown window leaves it shown.
      window->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (window->style & WS_VISIBLE);
      break;
    case GWL_EXSTYLE:
      old = static_cast<LONG_PTR>(window->exStyle);
      window->exStyle = static_cast<DWORD>(value);
      break;
    case GWLP_USERDATA:
      old = window->userData;
      window->userData = value;
      break;
    case DWLP_MSGRESULT:
      old = window->msgResult;
      window->msgResult = value;
      break;
    default:
      break;
  }
  return old;
}

// Any earlier extra is replaced and released once its last shared_ptr goes; for an unknown handle
// the new extra is simply dropped.
void SetExtra(HWND hwnd, std::shared_ptr<WindowExtra> extra) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  if (auto window = table.Find(hwnd)) {
    window->extra = std::move(extra);
  }
}
}  // namespace detail

BOOL IsIconic(HWND hwnd) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  return window && (window->style & WS_MINIMIZE) != 0 ? TRUE : FALSE;
}

// The result is the window's disabled state before the call, not success; an unknown window also
// gives FALSE.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool wasDisabled = false;
  {
    auto& table = WindowTable::Get();
    std::lock_guard lock(table.Mutex());
    auto window = table.Find(hwnd);
    if (!window) {
      return FALSE;
    }
    wasDisabled = (window->style & WS_DISABLED) != 0;
    if (enable) {
      window->style &= ~WS_DISABLED;
    } else {
      window->style |= WS_DISABLED;
    }
  }
  // wasDisabled equal to enable means the state really flipped: a disabled window given TRUE
  // matches, so it is presented and gets WM_ENABLE(TRUE), while a repeated call sends nothing.
  // Both happen after the lock is released, so the window procedure can call back into the table.
  if (wasDisabled == (enable != FALSE)) {
    detail::Present(hwnd, Aspect::kEnabled);
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  }
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  return window && (window->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

}  // namespace user
