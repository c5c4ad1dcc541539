#include "hosts/player/internal/HostWindow.h"

#include "hosts/player/internal/PlayerThread.h"
#include "platform/user/User.h"

namespace player {
namespace {

constexpr char kClass[] = "VarnexPlayerHost";

}  // namespace

HostWindow::HostWindow(std::function<void()> showInfo) : m_showInfo(std::move(showInfo)) {}

HostWindow::~HostWindow() {
  if (m_hwnd != nullptr) {
    user::SetWindowLongPtrA(m_hwnd, user::GWLP_USERDATA, 0);
    user::DestroyWindow(m_hwnd);
  }
}

bool HostWindow::Create() {
  user::WNDCLASSA wc{};
  wc.lpfnWndProc = &CALLBACK_Proc;
  wc.lpszClassName = kClass;
  user::RegisterClassA(&wc);  // 0 when registered before: the procedure is the same
  m_hwnd = user::CreateWindowExA(0, kClass, "varnex-player", 0, 0, 0, 0, 0, user::HWND_MESSAGE,
                                 nullptr, nullptr, nullptr);
  if (m_hwnd == nullptr) return false;
  user::SetWindowLongPtrA(m_hwnd, user::GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

LRESULT HostWindow::CALLBACK_Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<HostWindow*>(user::GetWindowLongPtrA(hwnd, user::GWLP_USERDATA));
  if (self == nullptr) return user::DefWindowProcA(hwnd, msg, wParam, lParam);
  switch (msg) {
    case user::WM_CLOSE:
    case WM_PLAYER_CLOSE:
      // The window stays until the end sequence has run; every loop that
      // runs now leaves, the outermost being the host's.
      self->m_ending = true;
      user::PostQuitMessage(0);
      return 0;
    case WM_PLAYER_SHOW:
      // Not once the end has begun: the end sequence still handles
      // messages while the helper lets go.
      if (!self->m_ending && !self->m_showingInfo && self->m_showInfo) {
        self->m_showingInfo = true;
        self->m_showInfo();
        self->m_showingInfo = false;
      }
      return 0;
    default:
      return user::DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

}  // namespace player
