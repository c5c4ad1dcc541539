// The keyboard focus: one window of the calling thread, or none.

#include "platform/user/User.h"
#include "platform/user/core/Internal.h"
#include "platform/user/core/Window.h"

namespace user {

namespace {
thread_local HWND t_focus = nullptr;
}

HWND SetFocus(HWND hwnd) {
  const HWND old = t_focus;
  if (hwnd == nullptr || detail::FindOwn(hwnd)) {
    t_focus = hwnd;
  }
  return old;
}

HWND GetFocus() {
  if (t_focus != nullptr && !IsWindow(t_focus)) {
    t_focus = nullptr;
  }
  return t_focus;
}

}  // namespace user
