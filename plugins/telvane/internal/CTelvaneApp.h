#pragma once
// The library-wide state of Telvane: the one plug-in window or none, made
// when the TV program hands over its main window, and the start and end of
// the library around it.

#include <memory>

#include "platform/Types.h"
#include "plugins/telvane/internal/CTelvaneDlg.h"

namespace telvane {

class CTelvaneApp {
 public:
  // Library start: component objects for the loading thread. False (after
  // the message "CoInitialize failed") refuses the load.
  bool InitInstance();
  // Library end: the display handed back, controls and references released,
  // the window destroyed and deleted, then the component objects ended.
  void ExitInstance();

  // The first call creates the hidden window with `host` as its parent;
  // later calls do nothing. A window that cannot be created is forgotten.
  void SetAppHandle(HWND host);

  CTelvaneDlg* Dialog() const { return m_pDlg.get(); }

 private:
  std::unique_ptr<CTelvaneDlg> m_pDlg;
  HWND m_hostWindow = nullptr;
  bool m_comStarted = false;
};

}  // namespace telvane
