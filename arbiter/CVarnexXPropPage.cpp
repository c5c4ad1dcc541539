/*
 * A property page with no settings: its dialog shows nothing to edit. Activate creates a modeless
 * dialog from the module's template, Show and Move act on it, and Deactivate destroys it. The
 * dialog handle m_page is the only state, so Show and Move fail until Activate has run. Apply and
 * the dirty check do nothing.
 */
#include "arbiter/internal/CVarnexXPropPage.h"

#include "arbiter/internal/VarnexXApp.h"
#include "arbiter/internal/VarnexXResources.h"
#include "platform/user/DialogBox.h"
#include "platform/user/Messages.h"
#include "platform/user/User.h"

namespace arbiter {
namespace {

// The page leaves every message to the platform's default dialog handling.
INT_PTR PageProc(HWND, UINT msg, WPARAM, LPARAM) {
  // Returning TRUE for WM_INITDIALOG lets the dialog manager set the default focus.
  return msg == user::WM_INITDIALOG ? TRUE : FALSE;
}

}  // namespace

CVarnexXPropPage::CVarnexXPropPage() : m_moduleRef(VarnexXModule()) {}

CVarnexXPropPage::~CVarnexXPropPage() {
  // Destroys the dialog if the page is released while still active.
  Deactivate();
}

HRESULT CVarnexXPropPage::CreateInstance(com::REFIID iid, void** object) {
  com::Ptr<CVarnexXPropPage> page = CVarnexXPropPage::Create();
  return page->QueryInterface(iid, object);
}

HRESULT CVarnexXPropPage::SetPageSite(com::IPropertyPageSite* site) {
  m_site = com::Ptr<com::IPropertyPageSite>(site);
  return com::S_OK;
}

HRESULT CVarnexXPropPage::Activate(HWND parent, const RECT* rect, BOOL /*modal*/) {
  // A second Activate without Deactivate in between is refused rather than leaking the first
  // window.
  if (m_page != nullptr) {
    return com::E_UNEXPECTED;
  }
  m_page = user::CreateDialogIndirectParamA(
      ResourceModule(), FindModuleDialog(IDD_PROPPAGE_VARNEXX), parent, &PageProc, 0);
  if (m_page == nullptr) {
    return com::E_FAIL;
  }
  if (rect != nullptr) {
    Move(rect);
  }
  return com::S_OK;
}

HRESULT CVarnexXPropPage::Deactivate() {
  if (m_page != nullptr) {
    user::DestroyWindow(m_page);
    m_page = nullptr;
  }
  return com::S_OK;
}

HRESULT CVarnexXPropPage::GetPageInfo(com::PROPPAGEINFO* info) {
  if (info == nullptr) {
    return com::E_POINTER;
  }
  // The template's size is in dialog units and is mapped into the size reported to the frame.
  const user::DialogTemplate& page = *FindModuleDialog(IDD_PROPPAGE_VARNEXX);
  RECT size{0, 0, page.cx, page.cy};
  user::MapDialogRect(nullptr, &size);
  info->cb = sizeof *info;
  // The frame frees the title. The other fields are filled even when the title allocation fails.
  info->pszTitle = com::CoTaskMemString(LoadModuleString(IDS_VARNEXX_PPG_CAPTION));
  info->size = SIZE{size.right, size.bottom};
  info->pszDocString = nullptr;
  info->pszHelpFile = nullptr;
  info->dwHelpContext = 0;
  return info->pszTitle != nullptr ? com::S_OK : com::E_OUTOFMEMORY;
}

HRESULT CVarnexXPropPage::SetObjects(ULONG count, com::IUnknown** objects) {
  // The objects are neither kept nor read. Only a null array with a nonzero count is refused.
  return (count > 0 && objects == nullptr) ? com::E_POINTER : com::S_OK;
}

HRESULT CVarnexXPropPage::Show(UINT command) {
  if (m_page == nullptr) {
    return com::E_UNEXPECTED;
  }
  user::ShowWindow(m_page, static_cast<int>(command));
  return com::S_OK;
}

HRESULT CVarnexXPropPage::Move(const RECT* rect) {
  if (rect == nullptr) {
    return com::E_POINTER;
  }
  if (m_page == nullptr) {
    return com::E_UNEXPECTED;
  }
  // Corners become width and height: {10, 20, 110, 220} gives a 100 by 200 window at 10, 20.
  user::MoveWindow(m_page, rect->left, rect->top, rect->right - rect->left,
                   rect->bottom - rect->top, TRUE);
  return com::S_OK;
}

HRESULT CVarnexXPropPage::IsPageDirty() {
  // The page never holds changes, so there is nothing to apply.
  return com::S_FALSE;
}

HRESULT CVarnexXPropPage::Apply() {
  return com::S_OK;
}

HRESULT CVarnexXPropPage::Help(com::LPCOLESTR /*helpDir*/) {
  return com::E_NOTIMPL;
}

HRESULT CVarnexXPropPage::TranslateAccelerator(user::MSG* /*msg*/) {
  // No keys are handled here, so the frame processes every key itself.
  return com::S_FALSE;
}

}  // namespace arbiter
