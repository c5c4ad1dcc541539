/*
 * An invisible control whose scripting methods forward to the suite's shared services. Lock and
 * Unlock go through m_lock, a display lock built on platform seams, which works on a lock file in
 * the user's application-data folder. SetDefaultApp and StartDefaultApp use the settings file, and
 * GetFunctionFromKey uses the key map. Programs started by the last two get the control's window
 * as their owner. Saving writes only a four-byte version stamp, and loading only checks that one.
 * The properties verb opens a frame showing the single page that GetPages lists.
 */
#include "arbiter/internal/CVarnexXCtrl.h"

#include <cstring>
#include <string>

#include "arbiter/VarnexXIds.h"
#include "arbiter/internal/ControlFace.h"
#include "arbiter/internal/DefaultApp.h"
#include "arbiter/internal/KeyMap.h"
#include "arbiter/internal/PlatformLockSeams.h"
#include "arbiter/internal/SuiteFiles.h"
#include "arbiter/internal/VarnexXApp.h"
#include "arbiter/internal/VarnexXResources.h"
#include "platform/user/Dialog.h"
#include "platform/user/PropertyFrame.h"

namespace arbiter {
namespace {

// The control's own verbs, as its container's menu lists them.
constexpr LONG kVerbEdit = 0;
constexpr LONG kVerbProperties = 1;

// The persisted version stamp: minor in the low word, major in the high word.
constexpr DWORD kVersionStamp = (DWORD{kVersionMajor} << 16) | kVersionMinor;

// Puts the low 16 bits of a platform error code under the 0x80070000 failure prefix, so error 5
// becomes 0x80070005.
HRESULT ResultFromError(LONG error) {
  return com::MakeResult(0x80070000u | (static_cast<DWORD>(error) & 0xFFFFu));
}

}  // namespace

CVarnexXCtrl::CVarnexXCtrl()
    : m_moduleRef(VarnexXModule()),
      m_events(*this, kIidDVarnexXEvents),
      m_lock(PlatformLockSeams()) {
  // Registers the event source so containers can connect sinks to the _DVarnexXEvents interface.
  AddConnectionPoint(m_events);
}

CVarnexXCtrl::~CVarnexXCtrl() = default;

const com::InterfaceDesc& CVarnexXCtrl::Interface() {
  // Built once on the first call. The parameter names listed here are the ones scripting clients
  // see for each method.
  static const com::InterfaceDesc desc{
      kIidDVarnexX,
      "_DVarnexX",
      "Dispatch interface for VarnexX Control",
      com::InterfaceKind::kDispinterface,
      com::kInterfaceDispatchable,
      com::Members(com::Property<&CVarnexXCtrl::get_Version, &CVarnexXCtrl::put_Version>(
                       kDispidVersion, "Version"),
                   com::Method<&CVarnexXCtrl::Lock>(kDispidLock, "Lock",
                                                    {"windowclass", "windowcaption", "exename"}),
                   com::Method<&CVarnexXCtrl::Unlock>(kDispidUnlock, "Unlock"),
                   com::Method<&CVarnexXCtrl::SetDefaultApp>(kDispidSetDefaultApp, "SetDefaultApp",
                                                             {"exepath"}),
                   com::Method<&CVarnexXCtrl::StartDefaultApp>(kDispidStartDefaultApp,
                                                               "StartDefaultApp", {"thisexepath"}),
                   com::Method<&CVarnexXCtrl::GetFunctionFromKey>(kDispidGetFunctionFromKey,
                                                                  "GetFunctionFromKey", {"key"}),
                   com::Method<&CVarnexXCtrl::AboutBox>(kDispidAboutBox, "AboutBox"))};
  return desc;
}

const com::InterfaceDesc& CVarnexXCtrl::EventInterface() {
  // The empty member list means the event interface declares no events to raise.
  static const com::InterfaceDesc desc{kIidDVarnexXEvents,
                                       "_DVarnexXEvents",
                                       "Event interface for VarnexX Control",
                                       com::InterfaceKind::kDispinterface,
                                       com::kInterfaceDispatchable,
                                       {}};
  return desc;
}

HRESULT CVarnexXCtrl::CreateInstance(com::REFIID iid, void** object) {
  // The new object reaches the caller only through the interface QueryInterface hands out; its
  // result is returned unchanged.
  com::Ptr<CVarnexXCtrl> control = CVarnexXCtrl::Create();
  return control->QueryInterface(iid, object);
}

// Version 1.0 answers its minor part; writing is accepted and changes nothing.
HRESULT CVarnexXCtrl::get_Version(SHORT* version) {
  if (version == nullptr) {
    return com::E_POINTER;
  }
  *version = static_cast<SHORT>(kVersionMinor);
  return com::S_OK;
}

HRESULT CVarnexXCtrl::put_Version(SHORT /*version*/) {
  return com::S_OK;
}

HRESULT CVarnexXCtrl::Lock(com::BSTR windowclass, com::BSTR windowcaption, com::BSTR exename,
                           com::VARIANT_BOOL* owner) {
  if (owner == nullptr) {
    return com::E_POINTER;
  }
  // The lock file sits in the application-data folder, so every client of the same user contends
  // for the same file.
  const std::string path = SuiteFilePath(kLockFileName);
  // A control that already holds the file gets owner true at once. Otherwise owner reports whether
  // this call took it, after possibly asking the named holder to close.
  const LockOutcome outcome =
      m_lock.Lock(path, com::Utf8FromBstr(windowclass), com::Utf8FromBstr(windowcaption),
                  com::Utf8FromBstr(exename));
  if (outcome.error != ERROR_SUCCESS) {
    // The file is taken but its record is incomplete: the caller learns of
    // it as a failed call, and the hold stays until Unlock.
    return com::Fail(ResultFromError(outcome.error), "cannot write the holder record into " + path +
                                                         " (error " +
                                                         std::to_string(outcome.error) + ")");
  }
  *owner = com::ToVariantBool(outcome.owner);
  return com::S_OK;
}

HRESULT CVarnexXCtrl::Unlock() {
  // Closing the file lets another client's exclusive open succeed on its next pass.
  m_lock.Unlock();
  return com::S_OK;
}

HRESULT CVarnexXCtrl::SetDefaultApp(com::BSTR exepath) {
  // An empty path records nobody, after which StartDefaultApp reports false.
  arbiter::SetDefaultApp(com::Utf8FromBstr(exepath));
  return com::S_OK;
}

HRESULT CVarnexXCtrl::StartDefaultApp(com::BSTR thisexepath, com::VARIANT_BOOL* attempted) {
  if (attempted == nullptr) {
    return com::E_POINTER;
  }
  *attempted = com::ToVariantBool(arbiter::StartDefaultApp(m_hWnd, com::Utf8FromBstr(thisexepath)));
  return com::S_OK;
}

// May run on the thread that raises the server's key events: it touches no
// member but the owner window of a start.
HRESULT CVarnexXCtrl::GetFunctionFromKey(SHORT key, com::BSTR* function) {
  if (function == nullptr) {
    return com::E_POINTER;
  }
  *function = com::BstrFromUtf8(arbiter::GetFunctionFromKey(m_hWnd, key));
  // A null result from the conversion is reported as lack of memory.
  return *function != nullptr ? com::S_OK : com::E_OUTOFMEMORY;
}

HRESULT CVarnexXCtrl::AboutBox() {
  // The about dialog comes from the module's resources and is owned by the control's window; its
  // outcome is ignored.
  user::Dialog about(*FindModuleDialog(IDD_ABOUTBOX_VARNEXX), ResourceModule());
  about.DoModal(m_hWnd);
  return com::S_OK;
}

HRESULT CVarnexXCtrl::GetClassID(com::CLSID* clsid) {
  if (clsid == nullptr) {
    return com::E_POINTER;
  }
  *clsid = kClsidVarnexX;
  return com::S_OK;
}

HRESULT CVarnexXCtrl::IsDirty() {
  return com::S_FALSE;  // no persistent properties that could change
}

HRESULT CVarnexXCtrl::Load(com::IStream* stream) {
  if (stream == nullptr) {
    return com::E_POINTER;
  }
  BYTE stamp[4] = {};
  ULONG read = 0;
  const HRESULT hr = stream->Read(stamp, sizeof stamp, &read);
  if (com::FAILED(hr)) {
    return hr;
  }
  // A stream without a whole stamp was not written by this control. Any
  // version is accepted: there is nothing else to read.
  return read == sizeof stamp ? com::S_OK : com::E_FAIL;
}

HRESULT CVarnexXCtrl::Save(com::IStream* stream, BOOL /*clearDirty*/) {
  if (stream == nullptr) {
    return com::E_POINTER;
  }
  // The stamp is stored least significant byte first. With major 1 and minor 0 the stamp is
  // 0x00010000, giving bytes 00 00 01 00.
  const BYTE stamp[4] = {static_cast<BYTE>(kVersionStamp), static_cast<BYTE>(kVersionStamp >> 8),
                         static_cast<BYTE>(kVersionStamp >> 16),
                         static_cast<BYTE>(kVersionStamp >> 24)};
  ULONG written = 0;
  const HRESULT hr = stream->Write(stamp, sizeof stamp, &written);
  if (com::FAILED(hr)) {
    return hr;
  }
  // A short write with no error is reported as a full medium.
  return written == sizeof stamp ? com::S_OK : com::STG_E_MEDIUMFULL;
}

HRESULT CVarnexXCtrl::GetSizeMax(com::ULARGE_INTEGER* size) {
  if (size == nullptr) {
    return com::E_POINTER;
  }
  // Matches the four stamp bytes that Save writes.
  size->QuadPart = 4;
  return com::S_OK;
}

HRESULT CVarnexXCtrl::GetPages(com::CAUUID* pages) {
  if (pages == nullptr) {
    return com::E_POINTER;
  }
  // The caller frees this array with CoTaskMemFree, as DoVerb does. On failure cElems is zeroed so
  // the list reads as empty.
  pages->pElems = static_cast<com::GUID*>(com::CoTaskMemAlloc(sizeof(com::GUID)));
  if (pages->pElems == nullptr) {
    pages->cElems = 0;
    return com::E_OUTOFMEMORY;
  }
  pages->pElems[0] = kClsidVarnexXPropPage;
  pages->cElems = 1;
  return com::S_OK;
}

void CVarnexXCtrl::OnDraw(HDC dc, const RECT& bounds) {
  DrawControlFace(dc, bounds);
}

HRESULT CVarnexXCtrl::Draw(DWORD aspect, HDC dc, const RECT* bounds) {
  // Only the content aspect is drawn; icon, thumbnail and print aspects are refused.
  if (aspect != com::DVASPECT_CONTENT) {
    return com::DV_E_DVASPECT;
  }
  if (dc == nullptr || bounds == nullptr) {
    return com::E_INVALIDARG;
  }
  OnDraw(dc, *bounds);
  return com::S_OK;
}

HRESULT CVarnexXCtrl::SetAdvise(DWORD /*aspects*/, DWORD /*flags*/, com::IAdviseSink* /*sink*/) {
  // The sink is not kept, so no view-change notices are ever sent.
  return com::S_OK;
}

HRESULT CVarnexXCtrl::DoVerb(LONG verb, const user::MSG* /*msg*/, com::IUnknown* /*site*/,
                             LONG /*index*/, HWND parent, const RECT* position) {
  switch (verb) {
    case kVerbEdit:
    case com::OLEIVERB_SHOW:
    case com::OLEIVERB_UIACTIVATE:
    case com::OLEIVERB_INPLACEACTIVATE:
      // In-place activation: the control is invisible at run time and its
      // containers host it without a window of its own, so there is nothing
      // to show or to give the focus to.
      return com::S_OK;
    case kVerbProperties:
    // Opens the modal property frame on this object alone, then frees the page list whatever the
    // frame returned.
    case com::OLEIVERB_PROPERTIES: {
      com::CAUUID pages{};
      HRESULT hr = GetPages(&pages);
      if (com::FAILED(hr)) {
        return hr;
      }
      // The cast through one interface base gives a single, unambiguous IUnknown pointer for the
      // frame.
      com::IUnknown* self = static_cast<com::IOleObject*>(this);
      const std::u16string caption = com::Utf16FromUtf8(LoadModuleString(IDS_VARNEXX));
      // Without a parent the control's own window owns the frame. Without a position the frame
      // opens at 0, 0.
      hr = user::OleCreatePropertyFrame(parent != nullptr ? parent : m_hWnd,
                                        position != nullptr ? static_cast<UINT>(position->left) : 0,
                                        position != nullptr ? static_cast<UINT>(position->top) : 0,
                                        caption.c_str(), 1, &self, pages.cElems, pages.pElems, 0, 0,
                                        nullptr);
      com::CoTaskMemFree(pages.pElems);
      return hr;
    }
    default:
      // Unknown positive verbs, such as 2, report an invalid verb. Other negative standard verbs,
      // such as hide (-3), are not implemented.
      return verb > 0 ? com::OLEOBJ_S_INVALIDVERB : com::E_NOTIMPL;
  }
}

HRESULT CVarnexXCtrl::EnumVerbs(com::IEnumOLEVERB** verbs) {
  // Only the two own verbs are listed for the container's menu; the standard negative verbs
  // handled above are not.
  return com::CreateVerbEnumerator(
      {{kVerbEdit, "&Edit", 0, com::OLEVERBATTRIB_ONCONTAINERMENU},
       {kVerbProperties, "&Properties...", 0, com::OLEVERBATTRIB_ONCONTAINERMENU}},
      verbs);
}

}  // namespace arbiter
