#include "apps/quorbit/CQuorbitDlg.h"

#include <strings.h>

#include <utility>

#include "apps/quorbit/CAboutDlg.h"
#include "apps/quorbit/FolderPlayer.h"
#include "apps/quorbit/LockTakeover.h"
#include "apps/quorbit/PickerScreen.h"
#include "apps/quorbit/QuorbitResources.h"
#include "clientkit/Display.h"
#include "clientkit/ProgramWindow.h"
#include "platform/profile/Profile.h"
#include "platform/shell/Shell.h"
#include "platform/user/User.h"

namespace quorbit {
namespace {

constexpr INT kShowNormal = 1;  // the platform's SW_SHOWNORMAL
constexpr DWORD kDefaultAppBuffer = 260;

}  // namespace

CQuorbitDlg::CQuorbitDlg(std::string commandLine)
    : user::Dialog(*FindProgramDialog(IDD_QUORBIT_DIALOG)),
      m_commandLine(std::move(commandLine)),
      m_hIcon(LoadProgramIcon()) {}

CQuorbitDlg::~CQuorbitDlg() = default;

void CQuorbitDlg::DoDataExchange(user::DataExchange& dx) {
  if (!dx.Saving()) m_orvane.Attach(GetDlgItem(IDC_ORVANE));
  dx.Text(IDC_START_DIR, m_browser.startDir);
  dx.Int(IDC_MAX_ROWS, m_browser.maxRows, 2, 8);
  dx.Text(IDC_FOLDER_APP, m_browser.folderApp);
}

BOOL CQuorbitDlg::OnInitDialog() {
  user::Dialog::OnInitDialog();
  const HWND hwnd = GetSafeHwnd();

  // Steps 1 and 2: the about item at the end of the system menu, the
  // window icons.
  clientkit::AddAboutItemAndIcon(hwnd, LoadProgramString(IDS_ABOUTBOX), IDM_ABOUTBOX, m_hIcon);

  // Step 3: the start values, and the first page.
  m_browser.topIndex = 0;
  m_browser.selIndex = 0;
  m_browser.maxRows = 4;
  m_browser.startDir = m_commandLine;
  m_started = true;
  UpdateData(false);
  RedrawScreen(true);

  m_interrupts = std::make_unique<user::InterruptWatch>(hwnd);
  return TRUE;
}

LRESULT CQuorbitDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case user::WM_CLOSE:
      // The close box, the system menu, or another application taking the
      // display: the display is handed over first, once; a close request
      // that comes while the window is ending has nothing left to do.
      if (!m_closing) {
        m_closing = true;
        HandOverDisplay();
        EndDialog(user::IDCANCEL);
      }
      return 0;
    case user::WM_SYSCOMMAND:
      return OnSysCommand(wParam) ? 0 : Default();
    case user::WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(m_hIcon);
    case user::WM_DESTROY:
      m_interrupts.reset();
      return Default();
    default:
      return user::Dialog::WindowProc(msg, wParam, lParam);
  }
}

bool CQuorbitDlg::OnSysCommand(WPARAM command) {
  if ((command & 0xFFF0) != IDM_ABOUTBOX) return false;
  CAboutDlg about;
  about.DoModal(GetSafeHwnd());
  return true;
}

BOOL CQuorbitDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const WORD code = user::HIWORD(wParam);
  const WORD id = user::LOWORD(wParam);
  if (code == user::BN_CLICKED) {
    switch (id) {
      case IDC_UP:
        OnUp();
        return TRUE;
      case IDC_DOWN:
        OnDown();
        return TRUE;
      case IDC_LEFT:
        OnLeft();
        return TRUE;
      case IDC_RIGHT:
        OnRight();
        return TRUE;
      case IDC_OK:
        OnOpenSelection();
        return TRUE;
      default:
        break;
    }
  }
  if (code == user::EN_CHANGE && m_started) {
    if (id == IDC_START_DIR) {
      OnStartDirChanged();
      return TRUE;
    }
    if (id == IDC_MAX_ROWS) {
      OnMaxRowsChanged();
      return TRUE;
    }
  }
  return user::Dialog::OnCommand(wParam, lParam);
}

void CQuorbitDlg::RedrawScreen(bool reload) {
  // Step 1; the rest is the page's.
  UpdateData(false);
  PushPage(m_browser, GetDlgItem(IDC_LIST), m_orvane, reload, ProgramModule());
}

void CQuorbitDlg::OnUp() {
  UpdateData(true);
  m_browser.Up();
  UpdateData(false);
  RedrawScreen(false);
}

void CQuorbitDlg::OnDown() {
  UpdateData(true);
  m_browser.Down();
  UpdateData(false);
  RedrawScreen(false);
}

void CQuorbitDlg::OnLeft() {
  UpdateData(true);
  std::string left;
  switch (m_browser.Left(&left)) {
    case FileBrowser::LeftStep::kNothing:
      return;
    case FileBrowser::LeftStep::kReloadOnly:
      UpdateData(false);
      RedrawScreen(true);
      return;
    case FileBrowser::LeftStep::kParent:
      UpdateData(false);
      RedrawScreen(true);
      m_browser.SelectByName(left);
      UpdateData(false);
      RedrawScreen(true);
      return;
  }
}

void CQuorbitDlg::OnRight() {
  UpdateData(true);
  if (!m_browser.Right()) return;
  UpdateData(false);
  RedrawScreen(true);
}

void CQuorbitDlg::OnOpenSelection() {
  UpdateData(true);
  const std::optional<ShellOpen> open = m_browser.OpenSelection(FindFolderPlayer);
  if (!open) return;
  shell::ShellExecuteA(GetSafeHwnd(), "open", open->file.c_str(),
                       open->parameters.empty() ? nullptr : open->parameters.c_str(), nullptr,
                       kShowNormal);
  // The dialog ends as by OK: the display keeps the last page until the
  // program started takes it. A refused Max rows keeps the picker open.
  OnOK();
}

void CQuorbitDlg::OnStartDirChanged() {
  UpdateData(true);
  m_browser.selIndex = 0;
  RedrawScreen(true);
}

void CQuorbitDlg::OnMaxRowsChanged() {
  UpdateData(true);
  RedrawScreen(true);
}

void CQuorbitDlg::HandOverDisplay() {
  // Step 1.
  clientkit::SendBlankPicture(m_orvane);
  // Step 2.
  char value[kDefaultAppBuffer] = {};
  profile::GetPrivateProfileStringA("General", "DefaultApp", "", value, kDefaultAppBuffer,
                                    SettingsFilePath("Varnex.ini").c_str());
  const std::string defaultApp(value);
  // Step 4: Quorbit itself is the default application.
  if (::strcasecmp(defaultApp.c_str(), clientkit::ProgramPath().c_str()) == 0) {
    m_orvane.SwitchOff();
    return;
  }
  // Step 3: it takes the display once Quorbit has closed the lock file; an
  // empty value starts nothing and the display stays on, blank.
  if (defaultApp.empty()) return;
  const size_t slash = defaultApp.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : defaultApp.substr(0, slash);
  shell::ShellExecuteA(GetSafeHwnd(), "open", defaultApp.c_str(), "", folder.c_str(), kShowNormal);
}

}  // namespace quorbit
