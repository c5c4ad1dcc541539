#pragma once
// The host's own window, a message-only one. Every end request (Ctrl-C and
// SIGTERM as WM_CLOSE, the player's close when another program takes the
// display) is answered here, whichever message loop dispatches it, the
// info screen's included: it ends that loop and the host's, so the host's
// one end sequence runs. A second start's request opens the info screen,
// unless it is open.

#include <functional>

#include "platform/Types.h"

namespace player {

class HostWindow {
 public:
  // `showInfo` runs the info screen modally.
  explicit HostWindow(std::function<void()> showInfo);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // Makes the window on the calling thread; false when it cannot be made.
  bool Create();
  HWND Hwnd() const { return m_hwnd; }

 private:
  static LRESULT CALLBACK_Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  std::function<void()> m_showInfo;
  bool m_showingInfo = false;
  bool m_ending = false;
  HWND m_hwnd = nullptr;
};

}  // namespace player
