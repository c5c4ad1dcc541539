#pragma once
// CVarnexXCtrl: the arbitration control as clients see it, an invisible
// ActiveX control reached only through its dispatch interface _DVarnexX. It
// owns the display lock of its instance; everything else it does is read
// afresh from the settings folder on each call.

#include "arbiter/internal/DisplayLock.h"
#include "platform/com/Com.h"
#include "platform/com/OleObject.h"
#include "platform/com/PropertyPages.h"
#include "platform/com/ViewObject.h"

namespace arbiter {

class CVarnexXCtrl final
    : public com::Object<CVarnexXCtrl, com::DispatchImpl<CVarnexXCtrl>,
                         com::ConnectionPointContainerImpl, com::IPersistStream,
                         com::ISpecifyPropertyPages, com::IViewObject, com::IOleObject> {
 public:
  CVarnexXCtrl();
  // Destroying the control ends its hold on the display.
  ~CVarnexXCtrl() override;

  // _DVarnexX and _DVarnexXEvents, as the type library publishes them.
  static const com::InterfaceDesc& Interface();
  static const com::InterfaceDesc& EventInterface();

  // Makes a control for the class object.
  static HRESULT CreateInstance(com::REFIID iid, void** object);

  // --- _DVarnexX ---
  HRESULT get_Version(SHORT* version);
  HRESULT put_Version(SHORT version);
  HRESULT Lock(com::BSTR windowclass, com::BSTR windowcaption, com::BSTR exename,
               com::VARIANT_BOOL* owner);
  HRESULT Unlock();
  HRESULT SetDefaultApp(com::BSTR exepath);
  HRESULT StartDefaultApp(com::BSTR thisexepath, com::VARIANT_BOOL* attempted);
  HRESULT GetFunctionFromKey(SHORT key, com::BSTR* function);
  HRESULT AboutBox();

  // --- IPersistStream: the persisted state is the version stamp alone ---
  HRESULT GetClassID(com::CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(com::IStream* stream) override;
  HRESULT Save(com::IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(com::ULARGE_INTEGER* size) override;

  // --- ISpecifyPropertyPages: the one page "General" ---
  HRESULT GetPages(com::CAUUID* pages) override;

  // Drawing, wherever a container draws the control (it is invisible at run
  // time): a white fill of `bounds` and the ellipse inscribed in them, with
  // the surface's current pen and brush.
  void OnDraw(HDC dc, const RECT& bounds);

  // --- IViewObject: a container draws the control through OnDraw; the face
  // never changes, so no sink is kept ---
  HRESULT Draw(DWORD aspect, HDC dc, const RECT* bounds) override;
  HRESULT SetAdvise(DWORD aspects, DWORD flags, com::IAdviseSink* sink) override;

  // --- IOleObject: the two standard verbs of a control, edit (the primary
  // verb, in-place activation) and properties (the property sheet with the
  // page "General"); the standard properties verb is the latter ---
  HRESULT DoVerb(LONG verb, const user::MSG* msg, com::IUnknown* site, LONG index, HWND parent,
                 const RECT* position) override;
  HRESULT EnumVerbs(com::IEnumOLEVERB** verbs) override;

 private:
  com::ModuleRef m_moduleRef;
  com::ConnectionPoint m_events;  // _DVarnexXEvents: the control never raises one
  DisplayLock m_lock;             // holds m_lockFile while this control owns the display
  // The control's own window, owner of the programs it starts. Containers on
  // this platform host it without one.
  HWND m_hWnd = nullptr;
};

}  // namespace arbiter
