// Creation, destruction and the properties of windows.

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/user/Endpoint.h"
#include "platform/user/Internal.h"
#include "platform/user/ThreadQueue.h"
#include "platform/user/User.h"
#include "platform/user/Window.h"

namespace user {
namespace detail {

// Called at the start of RegisterClassA and CreateWindowExA, so the built-in classes are in the
// table before a user class is added or a class name is looked up.
void RegisterBuiltinClasses();  // Controls.cpp

// The default position of the platform: the suite never relies on it.
constexpr int kUseDefault = static_cast<int>(0x80000000);

// Reads the window's current procedure under the table lock and calls it after the lock is
// released, so the procedure may itself call functions that take the lock. A procedure replaced
// through SetWindowLongPtrA is the one called. An unknown handle or a null procedure yields 0.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  {
    auto& table = WindowTable::Get();
    std::lock_guard lock(table.Mutex());
    auto window = table.Find(hwnd);
    if (!window) {
      return 0;
    }
    proc = window->proc;
  }
  return proc != nullptr ? proc(hwnd, msg, wParam, lParam) : 0;
}

// Removes the windows of a thread that ends without destroying them; their
// procedures are not called any more.
void OnThreadExit(pid_t tid) {
  // The windows get neither WM_DESTROY nor WM_NCDESTROY; they are only taken out of the table.
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  for (const auto& window : table.All()) {
    if (window->tid == tid) {
      table.Erase(window->handle);
    }
  }
}

namespace {

// The window if it belongs to the calling thread.
std::shared_ptr<Window> FindOwn(HWND hwnd) {
  // Null for an unknown handle and for a window of another thread (tid compared with gettid), so
  // callers act only on windows the calling thread owns.
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  if (!window || window->tid != ::gettid()) {
    return nullptr;
  }
  return window;
}

// Marking `destroying` under the lock makes a second call for the same window return at once. That
// happens to a window reached both as a child and as an owned window, or destroyed again from its
// own WM_DESTROY. WS_VISIBLE is cleared first, so the window reads as hidden while WM_DESTROY
// runs.
void Destroy(const std::shared_ptr<Window>& window) {
  auto& table = WindowTable::Get();
  const HWND hwnd = window->handle;
  std::vector<HWND> children;
  {
    std::lock_guard lock(table.Mutex());
    if (window->destroying) {
      return;
    }
    window->destroying = true;
    window->style &= ~WS_VISIBLE;
  }
  // 1. WM_DESTROY while the children still exist.
  CallProc(hwnd, WM_DESTROY, 0, 0);
  // 2. The children, then the top-level windows it owns on this thread.
  std::vector<std::shared_ptr<Window>> dependants;
  {
    std::lock_guard lock(table.Mutex());
    // The dependants are collected after WM_DESTROY, so windows created during it are destroyed
    // too. Holding shared_ptrs keeps each one alive while the recursion erases entries from the
    // table.
    for (HWND child : window->children) {
      if (auto c = table.Find(child)) {
        dependants.push_back(c);
      }
    }
    for (const auto& other : table.All()) {
      // Only top-level windows owned by this window and living on the same thread; owned windows
      // of other threads are not destroyed here.
      if (other->owner == hwnd && other->tid == window->tid && (other->style & WS_CHILD) == 0) {
        dependants.push_back(other);
      }
    }
  }
  for (const auto& dependant : dependants) {
    Destroy(dependant);
  }
  // 3. Its timers, WM_NCDESTROY, and the handle.
  if (auto* queue = ThreadQueue::CurrentIfAny()) {
    queue->KillTimers(hwnd);
  }
  CallProc(hwnd, WM_NCDESTROY, 0, 0);
  std::lock_guard lock(table.Mutex());
  // The window is unlinked from its parent's list of children before the handle is erased; from
  // then on IsWindow returns FALSE.
  if (window->parent != nullptr) {
    if (auto parent = table.Find(window->parent)) {
      std::erase(parent->children, hwnd);
    }
  }
  table.Erase(hwnd);
}

}  // namespace
}  // namespace detail

using detail::CallProc;
using detail::Window;
using detail::WindowTable;

// Fails on a null or empty name, a null procedure, or a name already taken. The atom counter
// advances only on success and under the lock: the first class gets 0xC000, the next 0xC001.
WORD RegisterClassA(const WNDCLASSA* wc) {
  if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpszClassName[0] == '\0' ||
      wc->lpfnWndProc == nullptr) {
    return 0;
  }
  detail::RegisterBuiltinClasses();
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  static WORD atom = 0xC000;
  return table.AddClass(detail::WindowClass{wc->lpszClassName, wc->lpfnWndProc}) ? atom++ : 0;
}

// The instance is ignored; classes are known by name alone.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  if (className == nullptr) {
    return FALSE;
  }
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  return table.RemoveClass(className) ? TRUE : FALSE;
}

// ThreadQueue::Current gives the calling thread its queue if it has none, and the window is tied
// to that thread. The class's procedure is copied into the window, so unregistering the class
// later leaves existing windows running.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  if (className == nullptr) {
    return nullptr;
  }
  detail::RegisterBuiltinClasses();
  auto queue = detail::ThreadQueue::Current();
  auto window = std::make_shared<Window>();
  auto& table = WindowTable::Get();
  bool topLevel = false;
  {
    std::lock_guard lock(table.Mutex());
    const auto* cls = table.FindClass(className);
    if (cls == nullptr) {
      return nullptr;
    }
    window->className = cls->name;
    window->proc = cls->proc;
    // A message-only window loses WS_VISIBLE and WS_CHILD, so it is never shown and never a child.
    if (parent == HWND_MESSAGE) {
      window->messageOnly = true;
      style &= ~(WS_VISIBLE | WS_CHILD);
    } else if ((style & WS_CHILD) != 0) {
      auto p = table.Find(parent);
      if (!p) {
        return nullptr;
      }
      window->parent = parent;
      // The menu handle's value is the child id: (HMENU)101 gives id 101.
      window->id = static_cast<int>(reinterpret_cast<std::intptr_t>(menu));
    } else if (parent != nullptr) {
      // A window of another process may own ours; a local owner must exist.
      if (detail::IsLocalHandle(parent) && !table.Find(parent)) {
        return nullptr;
      }
      window->owner = parent;
    }
    // A default x resets both x and y, and a default width resets both width and height: x =
    // kUseDefault with y = 50 gives (0, 0).
    if (x == detail::kUseDefault) {
      x = 0;
      y = 0;
    }
    if (width == detail::kUseDefault) {
      width = 0;
      height = 0;
    }
    window->handle = table.NewHandle();
    window->text = windowName != nullptr ? windowName : "";
    // The stored style never has WS_VISIBLE here; the caller's `style` keeps it, and it is shown
    // through ShowWindowHere only after WM_CREATE has succeeded.
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    // A position (10, 20) with a size of 300 × 200 gives {10, 20, 310, 220}.
    window->rect = RECT{x, y, x + width, y + height};
    window->queue = queue;
    window->tid = queue->Tid();
    window->createdNs = detail::MonotonicNs();
    topLevel = window->IsTopLevel();
    // The window is in the table before WM_NCCREATE, so its procedure can already use the handle
    // with the other functions.
    table.Insert(window);
    if (window->parent != nullptr) {
      table.Find(window->parent)->children.push_back(window->handle);
    }
  }
  const HWND hwnd = window->handle;
  // The initialisers follow the declared field order (cy, cx, y, x). The style is the caller's,
  // including WS_VISIBLE unless HWND_MESSAGE stripped it.
  CREATESTRUCTA cs{
      param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
      windowName, className, exStyle};
  // A creation refused by WM_NCCREATE or WM_CREATE still goes through Destroy, so the procedure
  // receives WM_DESTROY and WM_NCDESTROY.
  if (CallProc(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == FALSE) {
    detail::Destroy(window);
    return nullptr;
  }
  if (CallProc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    detail::Destroy(window);
    return nullptr;
  }
  // The procedure may have destroyed the window during WM_CREATE.
  if (!IsWindow(hwnd)) {
    return nullptr;
  }
  if ((style & WS_VISIBLE) != 0) {
    detail::ShowWindowHere(hwnd, SW_SHOW);
  }
  if (topLevel) {
    detail::EnsureEndpoint();  // other processes may look for it from now on
  }
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  auto window = detail::FindOwn(hwnd);
  if (!window) {
    return FALSE;
  }
  detail::Destroy(window);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  return table.Find(hwnd) ? TRUE : FALSE;
}

HWND GetParent(HWND hwnd) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  if (!window) {
    return nullptr;
  }
  return (window->style & WS_CHILD) != 0 ? window->parent : window->owner;
}

// Only direct children are searched, in the order they were created; with duplicate ids the first
// one wins.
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

// A top-level window reports 0 even when GWLP_ID was set on it.
int GetDlgCtrlID(HWND hwnd) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  return window && (window->style & WS_CHILD) != 0 ? window->id : 0;
}

// Any window found in the table is reported with this process's id.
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

// The text goes through WM_SETTEXT, so the window's procedure decides the result; a null text is
// sent as "".
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!IsWindow(hwnd)) {
    return FALSE;
  }
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : ""))
             ? TRUE
             : FALSE;
}

// The buffer is emptied first, so every failure leaves an empty string. The count is whatever the
// procedure returns for WM_GETTEXT.
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) {
    return 0;
  }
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
  // Truncates to size - 1 characters: "Button" with size 4 gives "But" and returns 3.
  const auto n =
      std::min<std::size_t>(window->className.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, window->className.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

// An unknown index returns 0, which cannot be told apart from a stored 0.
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

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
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
      // Setting 0 leaves the procedure unchanged but still returns it. A subclassing procedure
      // keeps the old value and forwards to it through CallWindowProcA.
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
      // The visibility bit stays as it was: a new style without WS_VISIBLE leaves a visible window
      // visible.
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

// The procedure is called directly on the calling thread, without looking up the window.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc != nullptr ? proc(hwnd, msg, wParam, lParam) : 0;
}

BOOL IsIconic(HWND hwnd) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  return window && (window->style & WS_MINIMIZE) != 0 ? TRUE : FALSE;
}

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
  // WM_ENABLE is sent only when the state really changes, for example from disabled with enable
  // TRUE. It is sent after the lock is released. The return value is the previous disabled state.
  if (wasDisabled == (enable != FALSE)) {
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

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (rect == nullptr) {
    return FALSE;
  }
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  // The desktop handle is never in the table, so it is answered first from the stored desktop
  // rectangle.
  if (hwnd == GetDesktopWindow()) {
    *rect = table.Desktop();
    return TRUE;
  }
  auto window = table.Find(hwnd);
  if (!window) {
    return FALSE;
  }
  *rect = table.ScreenRect(*window);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  RECT screen{};
  if (rect == nullptr || !GetWindowRect(hwnd, &screen)) {
    return FALSE;
  }
  *rect = RECT{0, 0, screen.right - screen.left, screen.bottom - screen.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  RECT screen{};
  if (point == nullptr || !GetWindowRect(hwnd, &screen)) {
    return FALSE;
  }
  // The offset is the window's screen top-left, as returned by GetWindowRect.
  point->x += screen.left;
  point->y += screen.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  RECT screen{};
  if (point == nullptr || !GetWindowRect(hwnd, &screen)) {
    return FALSE;
  }
  point->x -= screen.left;
  point->y -= screen.top;
  return TRUE;
}

HWND GetDesktopWindow() {
  // A fixed handle that no window of any process can have (serial 0).
  static const HWND desktop = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(1) << 32);
  return desktop;
}

void SetDesktopSize(int width, int height) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  table.SetDesktop(RECT{0, 0, width, height});
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (!IsWindow(hwnd)) {
    return FALSE;
  }
  // The update and its messages run in the lambda given to RunOnOwner, whose result decides the
  // return value. The lambda returns FALSE when the window is gone by the time it runs.
  return detail::RunOnOwner(
             hwnd,
             [=]() -> LRESULT {
               bool moved = false;
               bool sized = false;
               RECT r{};
               {
                 auto& table = WindowTable::Get();
                 std::lock_guard lock(table.Mutex());
                 auto window = table.Find(hwnd);
                 if (!window) {
                   return FALSE;
                 }
                 r = window->rect;
                 // WM_MOVE is sent only for a real change of position. Moving {10, 20, 110, 70} to
                 // (30, 40) keeps the size and gives {30, 40, 130, 90}; a new size is then
                 // measured from the new left and top.
                 if ((flags & SWP_NOMOVE) == 0 && (x != r.left || y != r.top)) {
                   r = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
                   moved = true;
                 }
                 if ((flags & SWP_NOSIZE) == 0 &&
                     (cx != r.right - r.left || cy != r.bottom - r.top)) {
                   r.right = r.left + cx;
                   r.bottom = r.top + cy;
                   sized = true;
                 }
                 window->rect = r;
                 // Only HWND_TOPMOST and HWND_NOTOPMOST matter; any other insertAfter leaves the
                 // extended style as it is.
                 if ((flags & SWP_NOZORDER) == 0) {
                   if (insertAfter == HWND_TOPMOST) {
                     window->exStyle |= WS_EX_TOPMOST;
                   } else if (insertAfter == HWND_NOTOPMOST) {
                     window->exStyle &= ~WS_EX_TOPMOST;
                   }
                 }
               }
               // WM_MOVE comes before WM_SIZE, both after the lock is released. Each coordinate is
               // cut to 16 bits, so a left of -5 arrives as 0xFFFB.
               if (moved) {
                 CallProc(hwnd, WM_MOVE, 0,
                          MAKELPARAM(static_cast<WORD>(r.left), static_cast<WORD>(r.top)));
               }
               if (sized) {
                 CallProc(hwnd, WM_SIZE, 0,
                          MAKELPARAM(static_cast<WORD>(r.right - r.left),
                                     static_cast<WORD>(r.bottom - r.top)));
               }
               // When both flags are given, SWP_SHOWWINDOW wins.
               if ((flags & SWP_SHOWWINDOW) != 0) {
                 detail::ShowWindowHere(hwnd, SW_SHOWNA);
               } else if ((flags & SWP_HIDEWINDOW) != 0) {
                 detail::ShowWindowHere(hwnd, SW_HIDE);
               }
               return TRUE;
             }) != 0
             ? TRUE
             : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  if (!SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE)) {
    return FALSE;
  }
  // The window is invalidated only when the move succeeded.
  if (repaint) {
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  return TRUE;
}

namespace {
// Focus is kept per thread. Changing it sends neither WM_SETFOCUS nor WM_KILLFOCUS.
thread_local HWND t_focus = nullptr;
}

HWND SetFocus(HWND hwnd) {
  const HWND old = t_focus;
  // Null clears the focus. A handle of another thread or an invalid handle leaves the focus
  // unchanged, but the old focus is still returned.
  if (hwnd == nullptr || detail::FindOwn(hwnd)) {
    t_focus = hwnd;
  }
  return old;
}

HWND GetFocus() {
  // A focus window destroyed since it was set reads as null and is cleared here.
  if (t_focus != nullptr && !IsWindow(t_focus)) {
    t_focus = nullptr;
  }
  return t_focus;
}

// The rectangle and the erase flag are ignored, so the whole window is marked. Wake rouses the
// owner thread's queue, so a thread waiting in GetMessageA can generate WM_PAINT.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  if (!window) {
    return FALSE;
  }
  window->needsPaint = true;
  window->queue->Wake();
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  if (!window) {
    return FALSE;
  }
  window->needsPaint = false;
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  bool paint = false;
  {
    auto& table = WindowTable::Get();
    std::lock_guard lock(table.Mutex());
    auto window = table.Find(hwnd);
    if (!window) {
      return FALSE;
    }
    // WM_PAINT is sent only for a pending paint of a visible window. The flag is cleared before
    // sending, so a WM_PAINT handler that invalidates again leaves a new paint pending. The result
    // is TRUE even when nothing was painted.
    paint = window->needsPaint && table.IsVisible(*window);
    if (paint) {
      window->needsPaint = false;
    }
  }
  if (paint) {
    SendMessageA(hwnd, WM_PAINT, 0, 0);
  }
  return TRUE;
}

}  // namespace user
