/*
 * Carries out a class object. Construction and destruction report to the module as a live object,
 * and LockServer passes its flag to the module's lock count. CreateInstance checks its arguments
 * before handing the request to the registration's create function.
 */
#include "platform/com/ClassFactory.h"

#include "platform/com/ServerModule.h"
#include "platform/com/internal/Boundary.h"

namespace com {

ClassFactory::ClassFactory(ServerModule& module, const ClassRegistration& registration)
    : m_module(module), m_registration(registration) {
  m_module.ObjectCreated();
}

ClassFactory::~ClassFactory() {
  m_module.ObjectDestroyed();
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  // A registration without a create function names a class this module cannot make.
  if (m_registration.create == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
  return CatchAtBoundary("CreateInstance", [&] { return m_registration.create(iid, object); });
}

HRESULT ClassFactory::LockServer(BOOL lock) {
  if (lock) {
    m_module.Lock();
  } else {
    m_module.Unlock();
  }
  return S_OK;
}

}  // namespace com
