/*
 * Turns change reports into WM_DEVICECHANGE messages for a hidden message-only window, so the
 * handler runs on the window's thread when it handles its messages. Create passes a pointer to the
 * stored callback as the creation parameter. The window procedure keeps it in the window's user
 * data and calls it for DBT_DEVNODES_CHANGED. The destructor clears that pointer before destroying
 * the window.
 */
#include "platform/hid/internal/ChangeWindow.h"

#include "platform/user/Messages.h"
#include "platform/user/User.h"

namespace hid {
namespace {

constexpr char kClassName[] = "VarnexHidChangeWindow";
// lParam of a posted report that must reach the handler even when the
// enumeration finds nothing new.
constexpr LPARAM kForcedMarker = 0x56484944;

// WM_NCCREATE arrives inside CreateWindowExA, before Create has the handle, so the callback
// pointer is stored from the creation data here.
LRESULT ChangeWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == user::WM_NCCREATE) {
    const auto* create = reinterpret_cast<const user::CREATESTRUCTA*>(lParam);
    user::SetWindowLongPtrA(hwnd, user::GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (msg == user::WM_DEVICECHANGE && wParam == user::DBT_DEVNODES_CHANGED) {
    auto* onChange = reinterpret_cast<std::function<void(bool)>*>(
        user::GetWindowLongPtrA(hwnd, user::GWLP_USERDATA));
    // Null once the destructor has cleared the user data; an empty function object is skipped too.
    if (onChange != nullptr && *onChange) {
      (*onChange)(lParam == kForcedMarker);
    }
    return 1;
  }
  return user::DefWindowProcA(hwnd, msg, wParam, lParam);
}

void RegisterChangeClass() {
  // Registered once per process; a second registration fails harmlessly.
  static const bool registered = [] {
    user::WNDCLASSA wc{};
    wc.lpfnWndProc = ChangeWindowProc;
    wc.lpszClassName = kClassName;
    user::RegisterClassA(&wc);
    return true;
  }();
  (void)registered;
}

}  // namespace

Expected<std::unique_ptr<ChangeWindow>> ChangeWindow::Create(
    std::function<void(bool forced)> onChange) {
  std::unique_ptr<ChangeWindow> window(new ChangeWindow(std::move(onChange)));
  RegisterChangeClass();
  // HWND_MESSAGE makes the window message-only, so size and style stay zero. The address of
  // m_onChange stays valid because the object lives on the heap for the window's lifetime.
  window->m_window = user::CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, user::HWND_MESSAGE,
                                           nullptr, nullptr, &window->m_onChange);
  if (window->m_window == nullptr) {
    return Expected<std::unique_ptr<ChangeWindow>>::Failure(
        "HID controller: cannot create its message-only window");
  }
  return window;
}

ChangeWindow::ChangeWindow(std::function<void(bool forced)> onChange)
    : m_onChange(std::move(onChange)) {}

ChangeWindow::~ChangeWindow() {
  if (m_window == nullptr) return;
  user::SetWindowLongPtrA(m_window, user::GWLP_USERDATA, 0);
  user::DestroyWindow(m_window);
}

void ChangeWindow::Post(bool forced) {
  // Returns without waiting; the forced flag travels in lParam and is recognized only by exact
  // equality with the marker.
  user::PostMessageA(m_window, user::WM_DEVICECHANGE, user::DBT_DEVNODES_CHANGED,
                     forced ? kForcedMarker : 0);
}

}  // namespace hid
