#include "plugins/telvane/internal/CTelvaneDlg.h"

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "clientkit/Ownership.h"
#include "platform/user/User.h"
#include "plugins/telvane/TelvaneCommands.h"
#include "plugins/telvane/internal/TvScreen.h"

namespace telvane {
namespace {

constexpr clientkit::ClientIdentity kIdentity{kHostWindowClass, kHostWindowCaption,
                                              "dvbviewer.exe"};

// Dialog 17000. Its buttons are never used: the window is never shown.
user::DialogTemplate TelvaneDialog() {
  constexpr DWORD kButton = user::BS_PUSHBUTTON | user::WS_TABSTOP | user::WS_VISIBLE;
  return user::DialogTemplate{
      .caption = "Telvane",
      .style = user::DS_MODALFRAME | user::WS_POPUP | user::WS_CAPTION | user::WS_SYSMENU,
      .cx = 186,
      .cy = 46,
      .items =
          {
              user::DialogItem{"Button", "OK", user::IDOK,
                               kButton | user::BS_DEFPUSHBUTTON | user::WS_GROUP, 129, 7, 50, 14},
              user::DialogItem{"Button", "Cancel", user::IDCANCEL, kButton, 129, 24, 50, 14},
          },
  };
}

// Each name of the command table posts its action to the TV program's
// main window; the result of posting is not examined.
std::map<std::string, clientkit::KeyDispatcher::Command> HostCommands(HWND host) {
  std::map<std::string, clientkit::KeyDispatcher::Command> commands;
  std::size_t rows = 0;
  const ActionRow* table = ActionTable(&rows);
  for (std::size_t i = 0; i < rows; ++i) {
    const int action = table[i].action;
    commands.emplace(table[i].name, [host, action] {
      user::PostMessageA(host, kHostCommandMessage, kHostCommandParam, action);
    });
  }
  return commands;
}

// Tests time the pictures handed to the display server, which the module
// does not see while the picture stays the same: when the environment
// variable names a file, each refresh that reached SetBitmap appends the
// monotonic clock in milliseconds to it.
void NoteFrameForTests() {
  static const char* const path = std::getenv("VARNEX_TELVANE_FRAME_LOG");
  if (path == nullptr || *path == '\0') return;
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  std::ofstream(path, std::ios::app) << now.count() << "\n";
}

}  // namespace

CTelvaneDlg::CTelvaneDlg(HWND host) : user::Dialog(TelvaneDialog()), m_hostWindow(host) {}

CTelvaneDlg::~CTelvaneDlg() = default;

bool CTelvaneDlg::CreateHidden() {
  return Create(m_hostWindow);
}

BOOL CTelvaneDlg::OnInitDialog() {
  const HWND hwnd = GetSafeHwnd();
  // Step 1: the arbitration control.
  m_pVarnex = std::make_unique<clientkit::CVarnexX>();
  m_pVarnex->CreateAtRunTime(hwnd);
  m_keys = std::make_unique<clientkit::KeyDispatcher>(*m_pVarnex, RepeatableNames(),
                                                      HostCommands(m_hostWindow));
  // Step 2: a refusal asks the TV program itself to close.
  clientkit::TakeDisplay(*m_pVarnex, kIdentity, m_hostWindow);
  // Step 3.
  user::SetTimer(hwnd, kHostCheckTimer, kHostCheckMs, nullptr);
  user::SetTimer(hwnd, kRefreshTimer, kRefreshMs, nullptr);
  // Step 4: the server control, whose keys reach OnKeyPress.
  clientkit::SinkKeyPress(hwnd, clientkit::kOrvaneChildId, [this](SHORT key) { OnKeyPress(key); });
  m_pOrvane = std::make_unique<clientkit::COrvaneX>();
  m_pOrvane->CreateAtRunTime(hwnd);
  // Step 5.
  AttachToHost(m_host);
  // Step 6.
  user::Dialog::OnInitDialog();
  return TRUE;
}

LRESULT CTelvaneDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case user::WM_TIMER:
      OnTimer(wParam);
      return Default();
    case user::WM_DESTROY:
      OnDestroy();
      return 0;
    default:
      return user::Dialog::WindowProc(msg, wParam, lParam);
  }
}

void CTelvaneDlg::OnTimer(UINT_PTR id) {
  if (id == kHostCheckTimer) {
    // Without the TV program's window the close request takes the dialog's
    // default path, which only hides the already hidden window.
    if (user::FindWindowA(kHostWindowClass, kHostWindowCaption) == nullptr) {
      user::SendMessageA(GetSafeHwnd(), user::WM_CLOSE, 0, 0);
    }
  } else if (id == kRefreshTimer) {
    if (Refresh()) NoteFrameForTests();
  }
}

bool CTelvaneDlg::Refresh() {
  if (!m_pOrvane) return false;
  return ComposeTvScreen(m_host, *m_pOrvane, m_strClock, nullptr);
}

void CTelvaneDlg::OnKeyPress(SHORT key) {
  std::lock_guard lock(m_keyMutex);
  if (m_keys) m_keys->OnKeyPress(key);
}

void CTelvaneDlg::OnDestroy() {
  // Step 1.
  Default();
  // Step 2: the server control, and with it its reading thread and keys.
  m_pOrvane.reset();
  // Steps 3 and 4.
  m_host.application.reset();
  m_host.dataManager.reset();
}

void CTelvaneDlg::GiveDisplayBack() {
  std::unique_ptr<clientkit::CVarnexX> varnex;
  {
    std::lock_guard lock(m_keyMutex);
    m_keys.reset();
    varnex = std::move(m_pVarnex);
  }
  if (varnex) {
    // Steps 1 and 2.
    varnex->Unlock();
    varnex->StartDefaultApp("DVBViewer.exe");
  }
  // Step 3: deleting the wrapper destroys the arbitration control.
  varnex.reset();
  // Step 4.
  m_host.application.reset();
}

}  // namespace telvane
