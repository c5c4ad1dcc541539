/*
 * Makes the hidden top-level window that stands for the tool while it holds the display. It is
 * either a dialog built from an in-memory template or a popup window of a class registered here.
 * The window's user data holds the owning object, so the static procedures can reach it through
 * Of. WM_CLOSE is turned into OnCloseRequest, which sets a flag and ends the thread's message loop
 * once.
 */
#include "tools/display-client/ClientWindow.h"

#include <strings.h>

#include "platform/user/DialogBox.h"
#include "platform/user/Messages.h"
#include "platform/user/User.h"

namespace display_client {
namespace {

// Compared case-insensitively in Create, so "#32770" in any case gives the dialog.
constexpr char kDialogClass[] = "#32770";
// The class used when the identity leaves the class empty.
constexpr char kAnyClassWindow[] = "VarnexClientWindow";

}  // namespace

ClientWindow::~ClientWindow() {
  if (m_hwnd != nullptr) {
    user::DestroyWindow(m_hwnd);
  }
}

ClientWindow* ClientWindow::Of(HWND hwnd) {
  return reinterpret_cast<ClientWindow*>(user::GetWindowLongPtrA(hwnd, user::GWLP_USERDATA));
}

// The request may come while the tool's own Lock is still trying (another
// client asks at the same moment); it is remembered and answered once the
// tool looks at it.
void ClientWindow::OnCloseRequest() {
  // The flag makes a repeated WM_CLOSE post no second WM_QUIT; it stays set for CloseRequested to
  // report.
  if (!m_closeRequested) {
    m_closeRequested = true;
    user::PostQuitMessage(0);
  }
}

LRESULT ClientWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE carries the `this` given to CreateWindowExA; a message that arrives before it
  // finds no object in Of and goes to DefWindowProcA.
  if (msg == user::WM_NCCREATE) {
    const auto* create = reinterpret_cast<const user::CREATESTRUCTA*>(lParam);
    user::SetWindowLongPtrA(hwnd, user::GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (msg == user::WM_CLOSE && Of(hwnd) != nullptr) {
    Of(hwnd)->OnCloseRequest();
    // Returning without DefWindowProcA keeps the window alive; the default handling of WM_CLOSE
    // would destroy it.
    return 0;
  }
  return user::DefWindowProcA(hwnd, msg, wParam, lParam);
}

INT_PTR ClientWindow::DialogProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
  if (msg == user::WM_INITDIALOG) {
    // lParam here is the `this` passed to CreateDialogIndirectParamA.
    user::SetWindowLongPtrA(hwnd, user::GWLP_USERDATA, lParam);
    return TRUE;
  }
  if (msg == user::WM_CLOSE && Of(hwnd) != nullptr) {
    Of(hwnd)->OnCloseRequest();
    return TRUE;  // handled: the dialog is not cancelled
  }
  // FALSE hands every other message to the dialog's default handling.
  return FALSE;
}

bool ClientWindow::Create(const std::string& windowClass, const std::string& caption) {
  if (strcasecmp(windowClass.c_str(), kDialogClass) == 0) {
    user::DialogTemplate dialog;
    dialog.caption = caption;
    dialog.cx = 100;
    dialog.cy = 40;
    m_hwnd = user::CreateDialogIndirectParamA(nullptr, &dialog, nullptr, &DialogProc,
                                              reinterpret_cast<LPARAM>(this));
  } else {
    const char* className = windowClass.empty() ? kAnyClassWindow : windowClass.c_str();
    user::WNDCLASSA wc{};
    wc.lpfnWndProc = &WindowProc;
    wc.lpszClassName = className;
    if (user::RegisterClassA(&wc) == 0) {
      m_lastError = std::string("cannot register the window class \"") + className + "\"";
      return false;
    }
    // Without WS_VISIBLE the popup stays hidden; `this` is the creation parameter that WM_NCCREATE
    // stores.
    m_hwnd = user::CreateWindowExA(0, className, caption.c_str(), user::WS_POPUP, 0, 0, 100, 100,
                                   nullptr, nullptr, nullptr, this);
  }
  if (m_hwnd == nullptr) {
    // The class is quoted as given, so an empty class shows as "" rather than the substitute class
    // name.
    m_lastError = "cannot create the window \"" + caption + "\" of class \"" + windowClass + "\"";
    return false;
  }
  return true;
}

}  // namespace display_client
