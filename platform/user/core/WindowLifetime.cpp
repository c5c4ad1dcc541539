// The lifetime of windows: window classes, creation, destruction.

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/user/User.h"
#include "platform/user/core/Internal.h"
#include "platform/user/core/ThreadQueue.h"
#include "platform/user/core/Window.h"

namespace user {
namespace detail {

// The default position of the platform: the suite never relies on it.
constexpr int kUseDefault = static_cast<int>(0x80000000);

// The procedure is read under the table lock and called after it is released, so it may call
// window functions that take the lock; an unknown handle or null procedure gives 0.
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
  // Erases every window of the thread, top-level or child, with no WM_DESTROY or WM_NCDESTROY.
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  for (const auto& window : table.All()) {
    if (window->tid == tid) {
      table.Erase(window->handle);
    }
  }
}

// Null for an unknown handle and for a window of another thread.
std::shared_ptr<Window> FindOwn(HWND hwnd) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  if (!window || window->tid != ::gettid()) {
    return nullptr;
  }
  return window;
}

namespace {

// The destroying flag, set under the lock, makes a repeated or re-entrant call, such as
// DestroyWindow from WM_DESTROY, return at once. Dependants are gathered under the lock and
// destroyed after it is released, since Destroy locks again; the last lock is held to the end
// while the handle leaves its parent's children and the table.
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
    for (HWND child : window->children) {
      if (auto c = table.Find(child)) {
        dependants.push_back(c);
      }
    }
    for (const auto& other : table.All()) {
      if (other->owner == hwnd && other->tid == window->tid && (other->style & WS_CHILD) == 0) {
        dependants.push_back(other);
      }
    }
  }
  for (const auto& dependant : dependants) {
    Destroy(dependant);
  }
  // 3. Its presentation, timers, WM_NCDESTROY, and the handle.
  PresentDestroyed(hwnd);
  // Timers are killed on the calling thread's queue.
  if (auto* queue = ThreadQueue::CurrentIfAny()) {
    queue->KillTimers(hwnd);
  }
  CallProc(hwnd, WM_NCDESTROY, 0, 0);
  std::lock_guard lock(table.Mutex());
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

WORD RegisterClassA(const WNDCLASSA* wc) {
  if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpszClassName[0] == '\0' ||
      wc->lpfnWndProc == nullptr) {
    return 0;
  }
  detail::EnsureBuiltinClasses();
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  // Atoms come from a counter starting at 0xC000, guarded by the table lock; a failed AddClass
  // returns 0 and takes no atom.
  static WORD atom = 0xC000;
  return table.AddClass(detail::WindowClass{wc->lpszClassName, wc->lpfnWndProc}) ? atom++ : 0;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  if (className == nullptr) {
    return FALSE;
  }
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  return table.RemoveClass(className) ? TRUE : FALSE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  if (className == nullptr) {
    return nullptr;
  }
  detail::EnsureBuiltinClasses();
  auto queue = detail::ThreadQueue::Current();
  if (!queue) {
    return nullptr;
  }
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
    // Message-only windows drop WS_VISIBLE and WS_CHILD; a child needs an existing parent and
    // takes `menu` as its id; a local owner must exist while a remote one is taken as given.
    if (parent == HWND_MESSAGE) {
      window->messageOnly = true;
      style &= ~(WS_VISIBLE | WS_CHILD);
    } else if ((style & WS_CHILD) != 0) {
      auto p = table.Find(parent);
      if (!p) {
        return nullptr;
      }
      window->parent = parent;
      window->id = static_cast<int>(reinterpret_cast<std::intptr_t>(menu));
    } else if (parent != nullptr) {
      // A window of another process may own ours; a local owner must exist.
      if (detail::IsLocalHandle(parent) && !table.Find(parent)) {
        return nullptr;
      }
      window->owner = parent;
    }
    // A default x sets both x and y to 0, and a default width sets both width and height to 0.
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
    // Stored without WS_VISIBLE: a window asked to be visible is shown by ShowWindowHere only
    // after WM_CREATE succeeds, while CREATESTRUCTA still carries the original style.
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->rect = RECT{x, y, x + width, y + height};
    window->queue = queue;
    window->tid = queue->Tid();
    window->createdNs = detail::MonotonicNs();
    topLevel = window->IsTopLevel();
    table.Insert(window);
    // Linked to its parent under the same lock, keeping children in creation order.
    if (window->parent != nullptr) {
      table.Find(window->parent)->children.push_back(window->handle);
    }
  }
  const HWND hwnd = window->handle;
  CREATESTRUCTA cs{
      param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
      windowName, className, exStyle};
  // WM_NCCREATE returning FALSE or WM_CREATE returning -1 destroys the window, with WM_DESTROY and
  // WM_NCDESTROY sent, and the call fails.
  if (CallProc(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == FALSE) {
    detail::Destroy(window);
    return nullptr;
  }
  if (CallProc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    detail::Destroy(window);
    return nullptr;
  }
  // The procedure may have destroyed the window during creation; then null is returned and nothing
  // is presented or shown.
  if (!IsWindow(hwnd)) {
    return nullptr;
  }
  detail::PresentCreated(hwnd);
  if ((style & WS_VISIBLE) != 0) {
    detail::ShowWindowHere(hwnd, SW_SHOW);
  }
  if (topLevel) {
    // Other processes may look for it from now on.
    if (const auto* remote = detail::Remote()) {
      remote->topLevelCreated();
    }
  }
  return hwnd;
}

// Only the calling thread's windows can be destroyed; another thread's window gives FALSE.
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

// No table lookup is made; a null proc gives 0.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc != nullptr ? proc(hwnd, msg, wParam, lParam) : 0;
}

}  // namespace user
