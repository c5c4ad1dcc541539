/*
 * Keeps one process-wide application object that owns at most one LCD dialog. SonviraHelper_Init
 * creates it on the player's window, and SonviraHelper_Quit or the library's end destroys it. COM
 * is initialised when a dialog is created and uninitialised when that dialog goes away. The
 * exported C functions forward to this object, and Config shows the information dialog modally.
 */
#include "plugins/sonvirahelper/internal/CSonviraHelperApp.h"

#include "platform/com/Com.h"
#include "platform/shell/Library.h"
#include "platform/user/User.h"
#include "plugins/sonvirahelper/SonviraHelper.h"
#include "plugins/sonvirahelper/internal/CConfigure.h"

namespace sonvira {

CSonviraHelperApp& TheApp() {
  // A function-local static, built on the first call.
  static CSonviraHelperApp app;
  return app;
}

HWND VirtualLcdWindow() {
  const CAmpDlg* dialog = TheApp().Dialog();
  return dialog != nullptr ? dialog->GetSafeHwnd() : nullptr;
}

void CSonviraHelperApp::InitInstance() {
  m_pDlg = nullptr;
  m_hPlayer = nullptr;
}

void CSonviraHelperApp::ExitInstance() {
  Quit();
}

void CSonviraHelperApp::Init(HWND player) {
  // A second Init while a dialog exists does nothing and keeps the player from the first call.
  if (m_pDlg != nullptr) return;
  // The controls are hosted on the calling thread, which must be able to
  // create component objects.
  com::CoInitialize(nullptr);
  m_pDlg = new CAmpDlg;
  m_hPlayer = player;
  // If creation fails, every step is undone, COM included, so Init can be tried again.
  if (!m_pDlg->Create(player)) {
    delete m_pDlg;
    m_pDlg = nullptr;
    m_hPlayer = nullptr;
    com::CoUninitialize();
  }
}

void CSonviraHelperApp::Quit() {
  if (m_pDlg == nullptr) return;
  // The window is destroyed before the dialog object is deleted.
  user::DestroyWindow(m_pDlg->GetSafeHwnd());
  delete m_pDlg;
  m_pDlg = nullptr;
  m_hPlayer = nullptr;
  com::CoUninitialize();
}

void CSonviraHelperApp::Config() {
  CConfigure info;
  info.DoModal(nullptr);
}

}  // namespace sonvira

extern "C" {

void SonviraHelper_Init(HWND player) {
  sonvira::TheApp().Init(player);
}

void SonviraHelper_Quit() {
  sonvira::TheApp().Quit();
}

void SonviraHelper_Config() {
  sonvira::TheApp().Config();
}

BOOL VarnexLibraryStart(HMODULE) {
  // Library start only clears the state; no dialog exists until SonviraHelper_Init.
  sonvira::TheApp().InitInstance();
  return TRUE;
}

void VarnexLibraryEnd(HMODULE) {
  sonvira::TheApp().ExitInstance();
}

}  // extern "C"
