#pragma once
// The module-wide state of an in-process server: its classes, its type
// library, and the count of live objects and locks that decides whether it
// may be unloaded. A module holds one ServerModule and answers its four
// exports through it:
//
//   com::ServerModule g_module(&Library(), {{.clsid = kClsid, .description = "…",
//                                            .progId = "Lib.Class", .create = &Create}});
//   VARNEX_COM_SERVER_EXPORTS(g_module)
//
// No exception leaves the four: each returns a result code, with the reason
// of a failure as the thread's last error text (see CatchAtBoundary).
//
// Each object of the module keeps a ModuleRef member, so the module stays
// loaded while any object lives.

#include <atomic>
#include <string>
#include <vector>

#include "platform/com/ClassFactory.h"
#include "platform/com/TypeDescription.h"

namespace com {

// Makes a new object of a class and hands out its interface `iid`.
using CreateFunction = HRESULT (*)(REFIID iid, void** object);

// A value written under the class's key HKEY_CLASSES_ROOT\CLSID\{…}.
// `subkey` is relative to that key ("" for the key itself), an empty `name`
// is the key's default value. "$MODULE" in `data` stands for the module's
// path.
struct RegistryEntry {
  std::string subkey{};
  std::string name{};
  std::string data{};
};

struct ClassRegistration {
  CLSID clsid{};
  // The default value of the class key and of the program identifier's key.
  std::string description{};
  // Written as HKEY_CLASSES_ROOT\<progId>\Clsid and CLSID\{…}\ProgID; none
  // when empty.
  std::string progId{};
  std::string threadingModel = "Apartment";
  // Null for a class that is registered but not made by this module.
  CreateFunction create = nullptr;
  // Writes CLSID\{…}\TypeLib and \Version from the module's library.
  bool withTypeLib = true;
  std::vector<RegistryEntry> extra{};
};

// How the registration exports tell a failure: with the SELFREG_E_* code
// that names the part that failed, or with E_FAIL alone (as the display
// server's module has always answered). The reason is the thread's last
// error text either way.
enum class RegistrationFailure { kSelfRegCode, kFail };

class ServerModule {
 public:
  ServerModule(const TypeLibDesc* typeLib, std::vector<ClassRegistration> classes,
               RegistrationFailure failure = RegistrationFailure::kSelfRegCode);
  ServerModule(const ServerModule&) = delete;
  ServerModule& operator=(const ServerModule&) = delete;
  ~ServerModule();

  // DllGetClassObject: the class object's interface `iid` for a class of
  // this module; CLASS_E_CLASSNOTAVAILABLE and null for any other class.
  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object);
  // DllCanUnloadNow: S_OK when no object lives and no lock is held, else
  // S_FALSE.
  HRESULT CanUnloadNow() const noexcept;

  void ObjectCreated() { m_objects.fetch_add(1, std::memory_order_relaxed); }
  void ObjectDestroyed() { m_objects.fetch_sub(1, std::memory_order_acq_rel); }
  void Lock() { m_locks.fetch_add(1, std::memory_order_relaxed); }
  void Unlock() { m_locks.fetch_sub(1, std::memory_order_acq_rel); }

  // DllRegisterServer: writes the type library's keys (failure:
  // SELFREG_E_TYPELIB, and then no class is registered), then each class's
  // keys (failure: SELFREG_E_CLASS); E_FAIL for either with
  // RegistrationFailure::kFail. The reason goes to GetLastErrorText().
  HRESULT RegisterServer();
  // DllUnregisterServer: removes the same keys, type library first. Keys
  // that are already gone are no failure.
  HRESULT UnregisterServer();

  // The module file this object lives in, as an absolute path.
  std::string ModulePath() const;

  const TypeLibDesc* TypeLib() const { return m_typeLib; }
  const std::vector<ClassRegistration>& Classes() const { return m_classes; }

  // The loaded module that holds the library `libid`, or null. Modules
  // announce themselves when they are loaded and withdraw when unloaded.
  static ServerModule* FindLoaded(const GUID& libid);

 private:
  HRESULT WriteRegistration();
  HRESULT RemoveRegistration();

  // The code the registration exports answer for `hr`.
  HRESULT RegistrationResult(HRESULT hr) const;

  const TypeLibDesc* m_typeLib;
  std::vector<ClassRegistration> m_classes;
  RegistrationFailure m_failure;
  std::atomic<long> m_objects{0};
  std::atomic<long> m_locks{0};
};

// Counts one live object of a module for as long as it exists.
class ModuleRef {
 public:
  explicit ModuleRef(ServerModule& module) : m_module(module) { m_module.ObjectCreated(); }
  ModuleRef(const ModuleRef&) = delete;
  ModuleRef& operator=(const ModuleRef&) = delete;
  ~ModuleRef() { m_module.ObjectDestroyed(); }

 private:
  ServerModule& m_module;
};

}  // namespace com

// The four exports of an in-process server, answered by `module` (an
// expression naming its com::ServerModule). Written once, at file scope, in
// the module's own source.
#define VARNEX_COM_SERVER_EXPORTS(module)                                                     \
  extern "C" HRESULT DllGetClassObject(com::REFCLSID clsid, com::REFIID iid, void** object) { \
    return (module).GetClassObject(clsid, iid, object);                                       \
  }                                                                                           \
  extern "C" HRESULT DllCanUnloadNow() {                                                      \
    return (module).CanUnloadNow();                                                           \
  }                                                                                           \
  extern "C" HRESULT DllRegisterServer() {                                                    \
    return (module).RegisterServer();                                                         \
  }                                                                                           \
  extern "C" HRESULT DllUnregisterServer() {                                                  \
    return (module).UnregisterServer();                                                       \
  }
