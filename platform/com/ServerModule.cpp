#include "platform/com/ServerModule.h"

#include <algorithm>
#include <mutex>

#include "platform/com/internal/Boundary.h"

namespace com {
namespace {

// The server modules loaded into this process, so that LoadRegTypeLib finds
// a library after loading its module. Never destroyed: modules withdraw
// from it in their own static destructors, whose order against ours is not
// ours to choose.
struct LoadedList {
  std::mutex mutex;
  std::vector<ServerModule*> modules;
};

LoadedList& Loaded() {
  static auto* list = new LoadedList;
  return *list;
}

}  // namespace

ServerModule::ServerModule(const TypeLibDesc* typeLib, std::vector<ClassRegistration> classes,
                           RegistrationFailure failure)
    : m_typeLib(typeLib), m_classes(std::move(classes)), m_failure(failure) {
  LoadedList& list = Loaded();
  std::lock_guard lock(list.mutex);
  list.modules.push_back(this);
}

ServerModule::~ServerModule() {
  LoadedList& list = Loaded();
  std::lock_guard lock(list.mutex);
  std::erase(list.modules, this);
}

ServerModule* ServerModule::FindLoaded(const GUID& libid) {
  LoadedList& list = Loaded();
  std::lock_guard lock(list.mutex);
  for (ServerModule* module : list.modules) {
    if (module->m_typeLib != nullptr && module->m_typeLib->libid == libid) return module;
  }
  return nullptr;
}

HRESULT ServerModule::GetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  return CatchAtBoundary("DllGetClassObject", [&] {
    const auto it = std::find_if(m_classes.begin(), m_classes.end(),
                                 [&](const ClassRegistration& c) { return c.clsid == clsid; });
    if (it == m_classes.end() || it->create == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
    Ptr<ClassFactory> factory = ClassFactory::Create(*this, *it);
    return factory->QueryInterface(iid, object);
  });
}

HRESULT ServerModule::CanUnloadNow() const noexcept {
  return m_objects.load(std::memory_order_acquire) == 0 &&
                 m_locks.load(std::memory_order_acquire) == 0
             ? S_OK
             : S_FALSE;
}

}  // namespace com
