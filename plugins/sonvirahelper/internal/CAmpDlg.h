#pragma once
// The virtual display window: hidden at first, it hosts both controls,
// takes the display, runs the drawing thread, turns remote keys into player
// commands and gives the display back when it is destroyed. Shown, it is a
// draggable picture of the display module whose glass shows the screen.

#include <memory>

#include "clientkit/COrvaneX.h"
#include "clientkit/CVarnexX.h"
#include "clientkit/KeyDispatcher.h"
#include "plugins/sonvirahelper/internal/CDialogSK.h"
#include "plugins/sonvirahelper/internal/DrawingThread.h"

namespace sonvira {

inline constexpr UINT_PTR kRepaintTimer = 1;  // 500 ms: the glass repainted
inline constexpr UINT_PTR kRestoreTimer = 2;  // 1 ms once: the saved position restored

class CAmpDlg : public CDialogSK {
 public:
  CAmpDlg();
  ~CAmpDlg() override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;

 private:
  void OnTimer(UINT_PTR id);
  void OnPaint();
  void OnDestroy();
  void DeleteControls();

  clientkit::COrvaneX* m_pOrvane = nullptr;
  clientkit::CVarnexX* m_pVarnex = nullptr;
  // The command table with its repeat guard, made with the window.
  std::unique_ptr<clientkit::KeyDispatcher> m_keys;
  DrawingThread m_drawing;
};

}  // namespace sonvira
