#pragma once
// Halvent's window, dialog 102: the home screen's clock frames on the
// display, the notification icon, the timers, the autostart switch and the
// default-application button, and the start and end of the display
// ownership.

#include <memory>
#include <string>

#include "apps/halvent/CpuSampler.h"
#include "apps/halvent/PowerRelay.h"
#include "clientkit/COrvaneX.h"
#include "clientkit/CVarnexX.h"
#include "platform/user/Dialog.h"
#include "platform/user/Interrupts.h"

namespace halvent {

inline constexpr UINT WM_TRAY_NOTIFY = 0x8064;  // WM_APP + 100: the icon's callback
inline constexpr UINT kTrayIconId = 1;
inline constexpr UINT_PTR kClockTimer = 1;  // 1000 ms: the clock tick
inline constexpr UINT_PTR kHideTimer = 2;   // 10000 ms once: hides the window

class CHalventDlg : public user::Dialog {
 public:
  CHalventDlg();
  ~CHalventDlg() override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;
  void DoDataExchange(user::DataExchange& dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;

 private:
  void OnTimer(UINT_PTR id);
  void OnClockTick();
  void SendClockFrame();
  void OnPowerBroadcast(WPARAM event);
  LRESULT OnTrayNotification(WPARAM wParam, LPARAM lParam);
  bool OnSysCommand(WPARAM command);
  void OnSetDefaultApp();
  void OnAutostart();
  void OnKeyPress(short key);
  void OnDestroy();
  void AddTrayIcon();
  void ReadAutostart();

  // Shown by the time label 1000 and drawn on the display.
  std::string m_strTime;
  // The time text of the last tick, drawn or not.
  std::string m_strLastTime;
  // Labels 1001 and 1002 once held a date and a weekday; they stay empty.
  std::string m_strDate;
  std::string m_strWeekday;
  // Between a suspend and a resume broadcast no clock frames are drawn.
  bool m_bSuspended = false;
  BOOL m_bAutostart = FALSE;
  // Set by the cancel operation: the program really ends, the close command
  // of the title bar no longer only hides the window.
  bool m_bClosing = false;
  clientkit::COrvaneX m_orvane;
  clientkit::CVarnexX m_varnex;
  HICON m_hIcon;
  CpuSampler m_cpu;
  std::unique_ptr<PowerRelay> m_power;
  std::unique_ptr<user::InterruptWatch> m_interrupts;
};

// The full path of the running program file.
std::string ProgramPath();

}  // namespace halvent
