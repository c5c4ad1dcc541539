#pragma once
// Telvane's window, dialog 17000: created hidden as a child of the TV
// program's main window and never shown. It hosts both display controls,
// takes the display, refreshes the TV status screen every 3000 ms, checks
// every 100 ms that the TV program's window is still there, and turns
// remote-control keys into commands posted to that window.

#include <memory>
#include <mutex>
#include <string>

#include "clientkit/COrvaneX.h"
#include "clientkit/CVarnexX.h"
#include "clientkit/KeyDispatcher.h"
#include "platform/user/Dialog.h"
#include "plugins/telvane/internal/HostLink.h"

namespace telvane {

inline constexpr UINT_PTR kHostCheckTimer = 1;  // 100 ms
inline constexpr UINT_PTR kRefreshTimer = 2;    // 3000 ms
inline constexpr UINT kHostCheckMs = 100;
inline constexpr UINT kRefreshMs = 3000;

// The TV program's main window, which Telvane names as the display's
// holder and looks for in its host check.
inline constexpr char kHostWindowClass[] = "TfrmMain";
inline constexpr char kHostWindowCaption[] = "DVB Viewer";

class CTelvaneDlg : public user::Dialog {
 public:
  // `host` is the TV program's main window, the dialog's parent.
  explicit CTelvaneDlg(HWND host);
  ~CTelvaneDlg() override;

  // Creates the hidden window; false when it cannot be made.
  bool CreateHidden();

  // The library's end, steps 1 to 4: the display handed back, the default
  // application asked to start, the arbitration control and the
  // application reference let go. Keys that still arrive find no arbiter
  // and do nothing.
  void GiveDisplayBack();

  // The refresh and host check as the timers run them (for tests).
  bool Refresh();
  const HostLink& Host() const { return m_host; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;

 private:
  void OnTimer(UINT_PTR id);
  void OnKeyPress(SHORT key);
  void OnDestroy();

  HWND m_hostWindow;
  std::unique_ptr<clientkit::COrvaneX> m_pOrvane;
  std::unique_ptr<clientkit::CVarnexX> m_pVarnex;
  HostLink m_host;
  // The key path runs on the server's reading thread; the library's end
  // deletes the arbitration wrapper on the host's thread while the server
  // may still raise keys. The mutex keeps the two apart.
  std::mutex m_keyMutex;
  std::unique_ptr<clientkit::KeyDispatcher> m_keys;  // holds the repeat guard
  std::string m_strClock;
};

}  // namespace telvane
