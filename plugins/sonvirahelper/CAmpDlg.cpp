#include "plugins/sonvirahelper/internal/CAmpDlg.h"

#include "clientkit/CanvasSurface.h"
#include "clientkit/Ownership.h"
#include "platform/gdi/Gdi.h"
#include "platform/shell/Shell.h"
#include "platform/user/WindowSurface.h"
#include "plugins/sonvirahelper/PlayerQueries.h"
#include "plugins/sonvirahelper/internal/PlayerCommands.h"
#include "plugins/sonvirahelper/internal/PlayerScreen.h"
#include "plugins/sonvirahelper/internal/SonviraResources.h"
#include "plugins/sonvirahelper/internal/WindowPosition.h"

namespace sonvira {
namespace {

// The helper takes the display in the player's name: a later owner asks
// the player itself to close.
constexpr clientkit::ClientIdentity kIdentity{kPlayerClass, "", "winamp.exe"};

}  // namespace

CAmpDlg::CAmpDlg() : CDialogSK(*FindLibraryDialog(IDD_VIRTUAL_LCD)) {}

CAmpDlg::~CAmpDlg() {
  DeleteControls();
}

BOOL CAmpDlg::OnInitDialog() {
  const HWND hwnd = GetSafeHwnd();
  const HWND player = user::GetParent(hwnd);

  // Steps 1 and 2: the arbitration control, and the display; a refusal
  // closes the window once it runs.
  m_pVarnex = new clientkit::CVarnexX;
  m_pVarnex->CreateAtRunTime(hwnd);
  clientkit::TakeDisplay(*m_pVarnex, kIdentity, hwnd);
  m_keys = MakePlayerKeys(*m_pVarnex, player);
  clientkit::SinkKeyPress(hwnd, clientkit::kOrvaneChildId,
                          [keys = m_keys.get()](SHORT key) { keys->OnKeyPress(key); });

  // Step 3: the glass's repaint, and the position's restore.
  user::SetTimer(hwnd, kRepaintTimer, 500, nullptr);
  user::SetTimer(hwnd, kRestoreTimer, 1, nullptr);

  // Step 4: the display server.
  m_pOrvane = new clientkit::COrvaneX;
  m_pOrvane->CreateAtRunTime(hwnd);

  // Step 5.
  CDialogSK::OnInitDialog();

  // Step 6: the skin, see-through where it is pure green.
  EnableEasyMove();
  SetBitmap(IDB_SKIN);
  SetStyle(kStyleResize);
  SetTransparentColor(kSkinColourKey);

  // Step 7: the drawing thread.
  m_drawing.Start(m_pOrvane, player);

  // Step 8.
  return TRUE;
}

LRESULT CAmpDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case user::WM_TIMER:
      OnTimer(wParam);
      return Default();
    case user::WM_PAINT:
      OnPaint();
      return 0;
    case user::WM_CLOSE:
      // The window hides; the thread ends with the blank picture and
      // SwitchOff. The window stays until the player lets go of the helper.
      m_drawing.RequestStop();
      return Default();
    case user::WM_DESTROY: {
      OnDestroy();
      const LRESULT result = Default();
      DeleteControls();
      return result;
    }
    default:
      return CDialogSK::WindowProc(msg, wParam, lParam);
  }
}

void CAmpDlg::OnTimer(UINT_PTR id) {
  const HWND hwnd = GetSafeHwnd();
  if (id == kRepaintTimer) {
    // Painted now, without the background: a hidden window is not painted.
    user::InvalidateRect(hwnd, nullptr, FALSE);
    user::UpdateWindow(hwnd);
  } else if (id == kRestoreTimer) {
    RestoreWindowPosition(hwnd);
    user::KillTimer(hwnd, kRestoreTimer);
  }
}

void CAmpDlg::OnPaint() {
  const HWND hwnd = GetSafeHwnd();
  user::PAINTSTRUCT paint{};
  const HDC dc = user::BeginPaint(hwnd, &paint);
  if (dc == nullptr) return;
  clientkit::CanvasSurface canvas(IDB_SCREEN_BACKGROUND);
  ComposePlayerScreen(user::GetParent(hwnd), canvas.Dc());
  // The placeholder's place in the window.
  RECT glass{};
  RECT window{};
  user::GetWindowRect(GetDlgItem(IDC_LCD_PLACEHOLDER), &glass);
  user::GetWindowRect(hwnd, &window);
  gdi::StretchBlt(dc, glass.left - window.left, glass.top - window.top, glass.right - glass.left,
                  glass.bottom - glass.top, canvas.Dc(), 0, 0, 128, 64, gdi::SRCCOPY);
  user::EndPaint(hwnd, &paint);
}

void CAmpDlg::OnDestroy() {
  const HWND hwnd = GetSafeHwnd();
  // Step 1: where the window was, for its next start.
  SaveWindowPosition(hwnd);
  // Step 2: the drawing thread ends, or is left to end on its own.
  m_drawing.Stop();
  // Steps 3 to 5: the display off and handed on.
  if (m_pOrvane != nullptr) m_pOrvane->SwitchOff();
  if (m_pVarnex != nullptr) {
    m_pVarnex->Unlock();
    char path[MAX_PATH] = {};
    shell::GetModuleFileNameA(LibraryModule(), path, MAX_PATH);
    m_pVarnex->StartDefaultApp(path);
  }
}

void CAmpDlg::DeleteControls() {
  // Step 7: the server first, so that no key event arrives for the
  // arbitration control once it is gone.
  delete m_pOrvane;
  m_pOrvane = nullptr;
  delete m_pVarnex;
  m_pVarnex = nullptr;
}

}  // namespace sonvira
