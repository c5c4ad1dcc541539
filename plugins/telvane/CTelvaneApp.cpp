#include "plugins/telvane/internal/CTelvaneApp.h"

#include "platform/com/Com.h"
#include "platform/user/User.h"

namespace telvane {

bool CTelvaneApp::InitInstance() {
  m_pDlg.reset();
  m_hostWindow = nullptr;
  if (com::FAILED(com::CoInitialize(nullptr))) {
    user::MessageBoxA(nullptr, "CoInitialize failed", "Telvane", user::MB_OK);
    return false;
  }
  m_comStarted = true;
  return true;
}

void CTelvaneApp::SetAppHandle(HWND host) {
  if (m_pDlg) return;
  m_hostWindow = host;
  m_pDlg = std::make_unique<CTelvaneDlg>(host);
  if (!m_pDlg->CreateHidden()) m_pDlg.reset();
}

void CTelvaneApp::ExitInstance() {
  if (m_pDlg) {
    // Steps 1 to 4.
    m_pDlg->GiveDisplayBack();
    // Steps 5 and 6: a window its parent already destroyed has released
    // its references then, and is not destroyed again.
    if (const HWND hwnd = m_pDlg->GetSafeHwnd(); hwnd != nullptr) user::DestroyWindow(hwnd);
    m_pDlg.reset();
  }
  // Step 7.
  if (m_comStarted) com::CoUninitialize();
  m_comStarted = false;
}

}  // namespace telvane
