#pragma once
// Class objects: what DllGetClassObject hands out to make a class's objects.

#include "platform/com/Object.h"
#include "platform/com/Unknown.h"

namespace com {

class ServerModule;
struct ClassRegistration;

struct IClassFactory : IUnknown {
  static constexpr IID kIid = MakeGuid("{00000001-0000-0000-C000-000000000046}");
  using Base = IUnknown;

  // A new object's interface `iid`. CLASS_E_NOAGGREGATION when `outer` is
  // given: no class of the suite is built to be aggregated. A class that
  // cannot make its object fails with a result code and the reason as the
  // thread's last error text (GetLastErrorText).
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
  // While locked, the module stays loaded even without objects.
  virtual HRESULT LockServer(BOOL lock) = 0;
};

inline constexpr IID IID_IClassFactory = IClassFactory::kIid;

// The class object of one class of a server module. It counts as a live
// object of its module while it exists, so the module is not unloaded
// under a client that still holds it.
class ClassFactory final : public Object<ClassFactory, IClassFactory> {
 public:
  ClassFactory(ServerModule& module, const ClassRegistration& registration);
  ~ClassFactory() override;

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  HRESULT LockServer(BOOL lock) override;

 private:
  ServerModule& m_module;
  const ClassRegistration& m_registration;
};

}  // namespace com
