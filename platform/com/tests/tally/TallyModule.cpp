// The four exports of the tally test module.

#include "platform/com/tests/tally/Tally.h"

extern "C" {

HRESULT DllGetClassObject(com::REFCLSID clsid, com::REFIID iid, void** object) {
  return tally::Module().GetClassObject(clsid, iid, object);
}

HRESULT DllCanUnloadNow() {
  return tally::Module().CanUnloadNow();
}

HRESULT DllRegisterServer() {
  return tally::Module().RegisterServer();
}

HRESULT DllUnregisterServer() {
  return tally::Module().UnregisterServer();
}
}
