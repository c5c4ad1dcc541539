#pragma once
// CVarnexXPropPage: the control's one property page, "General". It shows
// dialog 200 inside whatever property sheet edits the control; the control
// has no properties to edit, so the page exchanges no data.

#include "platform/com/Com.h"
#include "platform/com/PropertyPages.h"

namespace arbiter {

class CVarnexXPropPage final : public com::Object<CVarnexXPropPage, com::IPropertyPage> {
 public:
  CVarnexXPropPage();
  ~CVarnexXPropPage() override;

  // Makes a page for the class object.
  static HRESULT CreateInstance(com::REFIID iid, void** object);

  HRESULT SetPageSite(com::IPropertyPageSite* site) override;
  HRESULT Activate(HWND parent, const RECT* rect, BOOL modal) override;
  HRESULT Deactivate() override;
  HRESULT GetPageInfo(com::PROPPAGEINFO* info) override;
  HRESULT SetObjects(ULONG count, com::IUnknown** objects) override;
  HRESULT Show(UINT command) override;
  HRESULT Move(const RECT* rect) override;
  HRESULT IsPageDirty() override;
  HRESULT Apply() override;
  HRESULT Help(com::LPCOLESTR helpDir) override;
  HRESULT TranslateAccelerator(user::MSG* msg) override;

 private:
  com::ModuleRef m_moduleRef;
  com::Ptr<com::IPropertyPageSite> m_site;
  HWND m_page = nullptr;  // dialog 200 while the page is active
};

}  // namespace arbiter
