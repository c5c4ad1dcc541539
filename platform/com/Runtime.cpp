/*
 * Finds and creates objects through keys under HKEY_CLASSES_ROOT and loads their modules through
 * ModuleCache. CoGetClassObject reads the InprocServer32 path, pins the module, asks the module's
 * class-object function and then unpins it. CoCreateInstance builds on CoGetClassObject through
 * IClassFactory. LoadRegTypeLib keeps its module pinned for as long as the returned library lives,
 * by handing a ModulePin to CreateTypeLib. Each thread keeps its own CoInitialize count, and
 * CoGetClassObject checks that count before any lookup.
 */
#include "platform/com/Runtime.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/com/Object.h"
#include "platform/com/ServerModule.h"
#include "platform/com/internal/ModuleCache.h"
#include "platform/com/internal/RegistryText.h"
#include "platform/registry/Registry.h"

namespace com {
namespace {

using detail::ModuleCache;
using detail::ReadRegistryString;
using registry::HKEY_CLASSES_ROOT;

// How many CoInitialize calls on this thread are still open. CoUninitialize never takes it below
// zero, so extra CoUninitialize calls have no effect.
thread_local int t_initCount = 0;

// Keeps a loaded module pinned for as long as something (a type library
// handed out by LoadRegTypeLib) reads data that lives in it.
class ModulePin final : public Object<ModulePin, IUnknown> {
 public:
  explicit ModulePin(std::string path) : m_path(std::move(path)) {}
  // Dropping the last reference releases the pin that LoadRegTypeLib took on the same path.
  ~ModulePin() override { ModuleCache::Instance().Unpin(m_path); }

 private:
  std::string m_path;
};

}  // namespace

HRESULT CoInitialize(void*) {
  // The post-increment means the first call sees 0 and returns S_OK, while a second call on the
  // same thread sees 1 and returns S_FALSE.
  return t_initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  if (t_initCount > 0) --t_initCount;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (t_initCount == 0) return CO_E_NOTINITIALIZED;
  const std::string key = "CLSID\\" + FormatGuid(clsid) + "\\InprocServer32";
  std::string path;
  // A context without the in-process bit is reported exactly like a missing registration, because
  // in-process modules are the only kind looked up here.
  if ((context & CLSCTX_INPROC_SERVER) == 0 ||
      ReadRegistryString(HKEY_CLASSES_ROOT, key, nullptr, path) != ERROR_SUCCESS || path.empty()) {
    SetLastErrorText("class " + FormatGuid(clsid) + " is not registered (no HKEY_CLASSES_ROOT\\" +
                     key + ")");
    return REGDB_E_CLASSNOTREG;
  }
  detail::GetClassObjectFn getClassObject = nullptr;
  HRESULT hr = ModuleCache::Instance().Pin(path, &getClassObject);
  // A failure from Pin, such as a missing file or a missing export, is returned unchanged.
  if (FAILED(hr)) return hr;
  // The class object counts as an object of its module, so the pin can go
  // as soon as the module has answered.
  hr = getClassObject(clsid, iid, object);
  ModuleCache::Instance().Unpin(path);
  if (FAILED(hr)) {
    SetLastErrorText("module " + path + " gives no class object for " + FormatGuid(clsid) + ": " +
                     ResultText(hr));
  } else {
    // Clearing the text stops a reason left by an earlier failure from being read after this
    // success.
    SetLastErrorText({});
  }
  return hr;
}

HRESULT OleRegGetMiscStatus(REFCLSID clsid, DWORD aspect, DWORD* status) {
  if (status == nullptr) return E_POINTER;
  *status = 0;
  const std::string key = "CLSID\\" + FormatGuid(clsid) + "\\MiscStatus";
  std::string text;
  // The aspect subkey is tried first, e.g. MiscStatus\1 for aspect 1. Only if that read fails is
  // the default value of MiscStatus used.
  if (ReadRegistryString(HKEY_CLASSES_ROOT, key + "\\" + std::to_string(aspect), nullptr, text) !=
          ERROR_SUCCESS &&
      ReadRegistryString(HKEY_CLASSES_ROOT, key, nullptr, text) != ERROR_SUCCESS) {
    return REGDB_E_CLASSNOTREG;
  }
  *status = static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 10));
  return S_OK;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  Ptr<IClassFactory> factory;
  const HRESULT hr =
      CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.PutVoid());
  if (FAILED(hr)) return hr;
  // The factory reference is released when `factory` goes out of scope, after CreateInstance has
  // answered.
  return factory->CreateInstance(nullptr, iid, object);
}

void CoFreeUnusedLibraries() {
  ModuleCache::Instance().FreeUnused();
}

HRESULT CLSIDFromProgID(const char* progId, CLSID* clsid) {
  if (progId == nullptr || clsid == nullptr) return E_INVALIDARG;
  *clsid = GUID_NULL;
  const std::string name = progId;
  // A backslash would turn name + "\Clsid" into a deeper key path, so such a name is refused along
  // with the empty one.
  if (name.empty() || name.find('\\') != std::string::npos) return CO_E_CLASSSTRING;
  std::string text;
  if (ReadRegistryString(HKEY_CLASSES_ROOT, name + "\\Clsid", nullptr, text) != ERROR_SUCCESS) {
    return CO_E_CLASSSTRING;
  }
  const std::optional<GUID> guid = ParseGuid(text);
  if (!guid) return CO_E_CLASSSTRING;
  *clsid = *guid;
  return S_OK;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
  if (progId == nullptr) return E_INVALIDARG;
  return CLSIDFromProgID(Utf8FromUtf16(progId).c_str(), clsid);
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
  if (text == nullptr || clsid == nullptr) return E_INVALIDARG;
  const std::optional<GUID> guid = ParseGuid(Utf8FromUtf16(text));
  *clsid = guid.value_or(GUID_NULL);
  return guid ? S_OK : CO_E_CLASSSTRING;
}

HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID, ITypeLib** lib) {
  if (lib == nullptr) return E_POINTER;
  *lib = nullptr;
  char version[16];
  // The version is written in hexadecimal, so major 1, minor 10 gives "1.a". This matches the keys
  // that registration writes.
  std::snprintf(version, sizeof version, "%x.%x", major, minor);
  // The path is always read under locale 0, whatever LCID is passed.
  const std::string key = "TypeLib\\" + FormatGuid(libid) + "\\" + version + "\\0\\linux";
  std::string path;
  if (ReadRegistryString(HKEY_CLASSES_ROOT, key, nullptr, path) != ERROR_SUCCESS || path.empty()) {
    SetLastErrorText("type library " + FormatGuid(libid) + " " + version + " is not registered");
    return TYPE_E_LIBNOTREGISTERED;
  }
  HRESULT hr = ModuleCache::Instance().Pin(path, nullptr);
  if (FAILED(hr)) return hr;
  // The pin object is created right after Pin. Any early return below then drops this reference
  // and, through ~ModulePin, undoes the Pin.
  Ptr<ModulePin> pin = ModulePin::Create(path);
  ServerModule* module = ServerModule::FindLoaded(libid);
  // FindLoaded only sees modules whose ServerModule has been constructed, which happens as the
  // module loads. Both major and minor must equal the requested version.
  if (module == nullptr || module->TypeLib()->major != major || module->TypeLib()->minor != minor) {
    SetLastErrorText("module " + path + " does not hold type library " + FormatGuid(libid) + " " +
                     version);
    return TYPE_E_CANTLOADLIBRARY;
  }
  // The pin is passed to CreateTypeLib so the library can hold it. The local reference goes away
  // when this function returns.
  return CreateTypeLib(*module->TypeLib(), pin.Get(), lib);
}

}  // namespace com
