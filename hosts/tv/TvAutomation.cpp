/*
 * Exposes a TvSource to plug-ins as COM dispatch objects: an application object whose members
 * return the channel and playback state, and a data manager it creates once and hands out for
 * keyed values. Every member reads the source anew when called, and a source that cannot answer
 * turns into E_FAIL. RegisterTvApplication maps the ProgID to the class id in the registry and
 * then registers the object in the running object table, so clients can find it by name.
 */
#include "hosts/tv/TvAutomation.h"

#include <string>

#include "platform/com/DispatchTable.h"
#include "platform/com/RunningObjects.h"
#include "platform/registry/Registry.h"

namespace tvhost {
namespace {

constexpr com::IID kIidTvApplication = com::MakeGuid("{B8C23820-236C-4FB8-A5E5-B80593C27DE6}");
constexpr com::IID kIidTvDataManager = com::MakeGuid("{2E0A89C7-6675-44A7-AB28-685747EE01FF}");

HRESULT Unanswered() {
  return com::Fail(com::E_FAIL, "the TV does not answer");
}

class TvDataManager final : public com::Object<TvDataManager, com::DispatchImpl<TvDataManager>> {
 public:
  explicit TvDataManager(TvSource& source) : m_source(source) {}

  // Built once on the first call as a function-local static; its member table maps dispatch names
  // to the methods.
  static const com::InterfaceDesc& Interface() {
    static const com::InterfaceDesc desc{
        kIidTvDataManager,
        "IDataManager",
        "Values of the TV program by key",
        com::InterfaceKind::kDispinterface,
        com::kInterfaceDispatchable,
        {com::PropGet<&TvDataManager::get_Value>(202, "Value", {"key"})}};
    return desc;
  }

  // A key the state does not hold answers the empty text, not a failure; only a source that cannot
  // answer fails.
  HRESULT get_Value(com::BSTR key, com::BSTR* value) {
    TvState state;
    if (!m_source.Read(&state)) return Unanswered();
    const auto it = state.values.find(com::Utf8FromBstr(key));
    *value = com::BstrFromUtf8(it == state.values.end() ? "" : it->second);
    return com::S_OK;
  }

 private:
  TvSource& m_source;
};

class TvApplication final : public com::Object<TvApplication, com::DispatchImpl<TvApplication>> {
 public:
  // The data manager is made once here and lives as long as the application, sharing its source.
  explicit TvApplication(TvSource& source)
      : m_source(source), m_dataManager(TvDataManager::Create(source)) {}

  static const com::InterfaceDesc& Interface() {
    static const com::InterfaceDesc desc{
        kIidTvApplication,
        "IDVBViewer",
        "The TV program",
        com::InterfaceKind::kDispinterface,
        com::kInterfaceDispatchable,
        {
            com::PropGet<&TvApplication::get_CurrentChannelNr>(217, "CurrentChannelNr"),
            com::Method<&TvApplication::IsDVD>(228, "IsDVD"),
            com::Method<&TvApplication::IsMediaPlayback>(229, "IsMediaPlayback"),
            com::PropGet<&TvApplication::get_DataManager>(300, "DataManager"),
        }};
    return desc;
  }

  HRESULT get_CurrentChannelNr(LONG* number) {
    TvState state;
    if (!m_source.Read(&state)) return Unanswered();
    *number = static_cast<LONG>(state.channelNumber);
    return com::S_OK;
  }
  HRESULT IsDVD(com::VARIANT_BOOL* dvd) {
    TvState state;
    if (!m_source.Read(&state)) return Unanswered();
    *dvd = state.dvdPlayback ? com::VARIANT_TRUE : com::VARIANT_FALSE;
    return com::S_OK;
  }
  HRESULT IsMediaPlayback(com::VARIANT_BOOL* media) {
    TvState state;
    if (!m_source.Read(&state)) return Unanswered();
    *media = state.mediaPlayback ? com::VARIANT_TRUE : com::VARIANT_FALSE;
    return com::S_OK;
  }
  // AddRef because the caller receives a reference of its own to release, by COM's rule for out
  // parameters.
  HRESULT get_DataManager(com::IDispatch** manager) {
    *manager = m_dataManager.Get();
    (*manager)->AddRef();
    return com::S_OK;
  }

 private:
  TvSource& m_source;
  com::Ptr<TvDataManager> m_dataManager;
};

}  // namespace

com::Ptr<com::IDispatch> NewTvApplication(TvSource& source) {
  com::Ptr<TvApplication> app = TvApplication::Create(source);
  return com::Ptr<com::IDispatch>(app.Get());
}

bool RegisterTvApplication(com::IUnknown* object, DWORD* cookie, std::string* error) {
  const std::string clsid = com::FormatGuid(kClsidTvApplication);
  const std::string path = std::string(kTvProgId) + "\\Clsid";
  HKEY key = nullptr;
  LONG rc = registry::RegCreateKeyExA(registry::HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0,
                                      registry::KEY_SET_VALUE, nullptr, &key, nullptr);
  if (rc == ERROR_SUCCESS) {
    // A null value name sets the key's default value; the size counts the terminating NUL, as
    // REG_SZ data includes it.
    rc = registry::RegSetValueExA(key, nullptr, 0, registry::REG_SZ,
                                  reinterpret_cast<const BYTE*>(clsid.c_str()),
                                  static_cast<DWORD>(clsid.size() + 1));
    // The key is closed whether or not the value was set; rc then reports whichever call failed.
    registry::RegCloseKey(key);
  }
  if (rc != ERROR_SUCCESS) {
    *error = "cannot enter the class of " + std::string(kTvProgId) + " into the registry (error " +
             std::to_string(rc) + ")";
    return false;
  }
  // Strong registration keeps a reference to `object` in the running object table until the cookie
  // revokes it.
  const HRESULT hr =
      com::RegisterActiveObject(object, kClsidTvApplication, com::ACTIVEOBJECT_STRONG, cookie);
  if (com::FAILED(hr)) {
    *error = "cannot register the running TV object (" + std::to_string(hr) + ")";
    return false;
  }
  return true;
}

}  // namespace tvhost
