#pragma once
// The library's application object: the one virtual display window (or
// none) and the player's window it belongs to.

#include "plugins/sonvirahelper/internal/CAmpDlg.h"

namespace sonvira {

class CSonviraHelperApp {
 public:
  // At library start: no window yet.
  void InitInstance();
  // At library end: a window still there is destroyed as Quit does.
  void ExitInstance();

  void Init(HWND player);
  void Quit();
  void Config();

  CAmpDlg* Dialog() const { return m_pDlg; }

 private:
  CAmpDlg* m_pDlg = nullptr;
  HWND m_hPlayer = nullptr;
};

CSonviraHelperApp& TheApp();

}  // namespace sonvira
