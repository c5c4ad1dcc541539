#include "apps/halvent/CHalventDlg.h"

#include <cstring>

#include "apps/halvent/CAboutDlg.h"
#include "apps/halvent/ClockFrame.h"
#include "apps/halvent/DriveSlots.h"
#include "apps/halvent/HalventResources.h"
#include "clientkit/CanvasSurface.h"
#include "clientkit/Display.h"
#include "clientkit/Ownership.h"
#include "clientkit/ProgramWindow.h"
#include "platform/gdi/Gdi.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shell.h"
#include "platform/user/NotifyIcon.h"
#include "platform/user/User.h"

namespace halvent {
namespace {

constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRunValue[] = "Varnex";
// Autostart entries of the program under its own name and of a sibling
// clock program, which this entry replaces.
constexpr const char* kReplacedRunValues[] = {"Halvent", "Zenquil"};
constexpr DWORD kAutostartBufferSize = 1000;

constexpr clientkit::ClientIdentity kIdentity{"#32770", "Halvent", "Halvent.exe"};

constexpr char kTrayTip[] = "Open Halvent with doubleclick";
constexpr char kReadmeHint[] =
    "For more information about the Varnex please consult the readme file.";

}  // namespace

std::string ProgramPath() {
  return clientkit::ProgramPath();
}

CHalventDlg::CHalventDlg()
    : user::Dialog(*FindProgramDialog(IDD_HALVENT_DIALOG)), m_hIcon(LoadProgramIcon()) {}

CHalventDlg::~CHalventDlg() = default;

void CHalventDlg::DoDataExchange(user::DataExchange& dx) {
  dx.Text(IDC_TIME, m_strTime);
  dx.Text(IDC_DATE, m_strDate);
  dx.Text(IDC_WEEKDAY, m_strWeekday);
  m_orvane.Exchange(dx, IDC_ORVANE);
  m_varnex.Exchange(dx, IDC_VARNEX);
  dx.Check(IDC_AUTOSTART, m_bAutostart);
}

BOOL CHalventDlg::OnInitDialog() {
  // Step 1: the controls exist and the fields are filled, so the wrappers
  // are bound before anything below uses them.
  user::Dialog::OnInitDialog();
  const HWND hwnd = GetSafeHwnd();

  // Steps 2 and 3: the about item at the end of the system menu and the
  // window icons, as every program of the suite has them.
  clientkit::AddAboutItemAndIcon(hwnd, LoadProgramString(IDS_ABOUTBOX), IDM_ABOUTBOX, m_hIcon);

  // Step 4: the notification icon, through which the hidden window comes
  // back.
  AddTrayIcon();

  // Step 5: the display; a refusal closes the window once it runs.
  clientkit::TakeDisplay(m_varnex, kIdentity, hwnd);

  // Step 6: whether the program starts with the desktop, for the box.
  ReadAutostart();

  // Step 7: the clock's tick, and the hiding of the window after ten
  // seconds (the display, not the window, is the program's face).
  user::SetTimer(hwnd, kClockTimer, 1000, nullptr);
  user::SetTimer(hwnd, kHideTimer, 10000, nullptr);

  // Remote keys, sleep and wake, and Ctrl-C reach the window from here on.
  clientkit::SinkKeyPress(hwnd, IDC_ORVANE, [this](short key) { OnKeyPress(key); });
  m_power = std::make_unique<PowerRelay>(hwnd);
  m_interrupts = std::make_unique<user::InterruptWatch>(hwnd);
  return TRUE;
}

void CHalventDlg::AddTrayIcon() {
  user::NOTIFYICONDATAA icon{};
  icon.cbSize = sizeof icon;
  icon.hWnd = GetSafeHwnd();
  icon.uID = kTrayIconId;
  icon.uFlags = user::NIF_MESSAGE | user::NIF_ICON | user::NIF_TIP;
  icon.uCallbackMessage = WM_TRAY_NOTIFY;
  icon.hIcon = m_hIcon;
  std::strncpy(icon.szTip, kTrayTip, sizeof icon.szTip - 1);
  user::Shell_NotifyIconA(user::NIM_ADD, &icon);
}

void CHalventDlg::ReadAutostart() {
  HKEY key = nullptr;
  if (registry::RegOpenKeyExA(registry::HKEY_CURRENT_USER, kRunKey, 0, registry::KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return;
  }
  BYTE value[kAutostartBufferSize];
  DWORD size = sizeof value;
  DWORD type = 0;
  m_bAutostart =
      registry::RegQueryValueExA(key, kRunValue, nullptr, &type, value, &size) == ERROR_SUCCESS &&
              type == registry::REG_SZ
          ? TRUE
          : FALSE;
  registry::RegCloseKey(key);
}

LRESULT CHalventDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case user::WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_TRAY_NOTIFY:
      return OnTrayNotification(wParam, lParam);
    case user::WM_POWERBROADCAST: {
      OnPowerBroadcast(wParam);
      if (m_power) {
        m_power->Handled();
      }
      return Default();
    }
    case user::WM_SYSCOMMAND:
      return OnSysCommand(wParam) ? 0 : Default();
    case user::WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(m_hIcon);
    case user::WM_DESTROY:
      OnDestroy();
      return Default();
    default:
      return user::Dialog::WindowProc(msg, wParam, lParam);
  }
}

void CHalventDlg::OnTimer(UINT_PTR id) {
  if (id == kClockTimer) {
    OnClockTick();
  } else if (id == kHideTimer) {
    user::ShowWindow(GetSafeHwnd(), user::SW_HIDE);
    user::KillTimer(GetSafeHwnd(), kHideTimer);
  }
}

void CHalventDlg::OnClockTick() {
  // Step 1: the time text, so that the window and the display agree.
  m_strTime = TimeText();
  // Step 2: the window shows it.
  UpdateData(false);
  // Step 3: a frame only for a new time text (a tick can come twice in one
  // second) and none while the computer sleeps, when the module is off.
  if (m_strTime != m_strLastTime && !m_bSuspended) {
    SendClockFrame();
  }
  // Step 4: the text remembered, so the next tick can tell whether it changed.
  m_strLastTime = m_strTime;
}

void CHalventDlg::SendClockFrame() {
  clientkit::CanvasSurface canvas(IDB_BACKGROUND, ProgramModule());
  // The processor times are taken for drawn frames only, so the load covers
  // the time since the previous frame.
  std::optional<int> load;
  if (const auto times = ReadProcessorTimes()) {
    load = m_cpu.Sample(*times);
  }
  DrawClockFrame(canvas.Dc(), m_strTime, load, PlanDriveSlots(SystemDriveQuery()));
  clientkit::SendCanvasToDisplay(m_orvane, canvas);
}

void CHalventDlg::OnPowerBroadcast(WPARAM event) {
  clientkit::CanvasSurface canvas(IDB_BACKGROUND, ProgramModule());
  RECT all{0, 0, 128, 64};
  if (event == user::PBT_APMSUSPEND) {
    // Nothing lit while the computer sleeps.
    m_bSuspended = true;
    gdi::FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
  } else if (event == user::PBT_APMRESUMESUSPEND || event == user::PBT_APMRESUMEAUTOMATIC) {
    // Everything lit on waking, until the next clock frame.
    m_bSuspended = false;
    gdi::FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(gdi::GetStockObject(gdi::BLACK_BRUSH)));
  }
  // The same picture twice: a display just waking may miss the first.
  clientkit::SendCanvasToDisplayTwice(m_orvane, canvas);
}

LRESULT CHalventDlg::OnTrayNotification(WPARAM wParam, LPARAM lParam) {
  if (wParam == kTrayIconId && static_cast<UINT>(lParam) == user::WM_LBUTTONDBLCLK) {
    const HWND hwnd = GetSafeHwnd();
    user::SetDlgItemTextA(hwnd, IDC_STATIC, kReadmeHint);
    user::ShowWindow(hwnd, user::SW_SHOW);
    user::ShowWindow(hwnd, user::SW_RESTORE);
    user::SetWindowPos(hwnd, user::HWND_TOPMOST, 0, 0, 0, 0,
                       user::SWP_NOMOVE | user::SWP_NOSIZE | user::SWP_SHOWWINDOW);
  }
  return 1;
}

bool CHalventDlg::OnSysCommand(WPARAM command) {
  if ((command & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about;
    about.DoModal(GetSafeHwnd());
    return true;
  }
  if ((command & 0xFFF0) == user::SC_CLOSE && !m_bClosing) {
    // The close button only hides the window: the clock stays on the display.
    user::ShowWindow(GetSafeHwnd(), user::SW_MINIMIZE);
    user::ShowWindow(GetSafeHwnd(), user::SW_HIDE);
    return true;
  }
  return false;
}

BOOL CHalventDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (user::HIWORD(wParam) == user::BN_CLICKED) {
    switch (user::LOWORD(wParam)) {
      case IDC_DEFAULT_APP:
        OnSetDefaultApp();
        return TRUE;
      case IDC_CLOSE_APP:
        OnCancel();
        return TRUE;
      case IDC_AUTOSTART:
        OnAutostart();
        return TRUE;
      default:
        break;
    }
  }
  return user::Dialog::OnCommand(wParam, lParam);
}

void CHalventDlg::OnCancel() {
  m_bClosing = true;
  EndDialog(user::IDCANCEL);
}

void CHalventDlg::OnSetDefaultApp() {
  m_varnex.SetDefaultApp(ProgramPath().c_str());
}

void CHalventDlg::OnAutostart() {
  // Step 1: the box's new state, which says whether to add or remove.
  UpdateData(true);
  // Step 2: the program's path, the command the desktop runs at log-in.
  char path[kAutostartBufferSize] = {};
  shell::GetModuleFileNameA(nullptr, path, kAutostartBufferSize);
  // Step 3: the Run key, opened only: without it there is nothing to change.
  HKEY key = nullptr;
  if (registry::RegOpenKeyA(registry::HKEY_CURRENT_USER, kRunKey, &key) != ERROR_SUCCESS) {
    return;
  }
  // Step 4: the program's entry set (and the entries it replaces removed,
  // so that one clock starts) or removed; a failure is told to the person.
  if (m_bAutostart) {
    if (registry::RegSetValueExA(key, kRunValue, 0, registry::REG_SZ,
                                 reinterpret_cast<const BYTE*>(path),
                                 static_cast<DWORD>(std::strlen(path))) != ERROR_SUCCESS) {
      user::MessageBoxA(GetSafeHwnd(), "Can't set autostart key in registry!", "Halvent",
                        user::MB_OK);
    }
    for (const char* replaced : kReplacedRunValues) {
      registry::RegDeleteValueA(key, replaced);
    }
  } else if (registry::RegDeleteValueA(key, kRunValue) != ERROR_SUCCESS) {
    user::MessageBoxA(GetSafeHwnd(), "Can't remove autostart key in registry!", "Halvent",
                      user::MB_OK);
  }
  // Step 5: the key closed, whichever way step 4 went.
  registry::RegCloseKey(key);
}

void CHalventDlg::OnKeyPress(short key) {
  // The name is not used: the key map may start a program bound to it.
  m_varnex.GetFunctionFromKey(key);
}

void CHalventDlg::OnDestroy() {
  m_interrupts.reset();
  m_power.reset();
  // Steps 1 and 2: the display blank and off, so no stale clock stays on
  // the glass.
  clientkit::SendBlankPicture(m_orvane);
  m_orvane.SwitchOff();
  // Steps 3 and 4: the default application started (unless it is Halvent
  // itself) and the display given up, so that it can take over.
  m_varnex.StartDefaultApp(ProgramPath().c_str());
  m_varnex.Unlock();
  // Step 5: the notification icon goes with the window it brought back.
  user::NOTIFYICONDATAA icon{};
  icon.cbSize = sizeof icon;
  icon.hWnd = GetSafeHwnd();
  icon.uID = kTrayIconId;
  user::Shell_NotifyIconA(user::NIM_DELETE, &icon);
}

}  // namespace halvent
