/*
 * Wraps late-bound calls on the TV program's automation objects and attaches those objects to a
 * HostLink. The three DispatchDriver calls share one shape: invoke the member by number, turn a
 * successful result of the wrong variant type into DISP_E_TYPEMISMATCH with a short reason, and on
 * failure write the code and reason into *error through Describe, leaving *value untouched.
 * AttachToHost goes from the registered program identifier to the running object, then to its
 * IDispatch, then to its DataManager property. It fills link.application before it looks up the
 * data manager, so a later failure still leaves the application driver in place.
 */
#include "plugins/telvane/internal/HostLink.h"

#include <cstdio>

#include "platform/user/User.h"

namespace telvane {
namespace {

// Every attach failure uses this caption, in a box with no owner window.
void ShowAttachFailure(const char* text) {
  user::MessageBoxA(nullptr, text, "Telvane", user::MB_OK);
}

std::string Describe(HRESULT hr, const std::string& description) {
  char code[16];
  // The 16-byte buffer holds "0x", eight hex digits and the terminator; E_FAIL with reason "x"
  // gives "0x80004005: x", and an empty reason gives only the code.
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  return description.empty() ? code : std::string(code) + ": " + description;
}

}  // namespace

HRESULT DispatchDriver::CallBool(com::DISPID id, WORD kind, bool* value, std::string* error) const {
  com::Variant result;
  std::string description;
  HRESULT hr = com::InvokeById(m_target.Get(), id, kind, {}, result.Raw(), &description);
  // The type check runs only after a successful call, so a failed call keeps the reason that the
  // invoke itself reported.
  if (com::SUCCEEDED(hr) && result.Type() != com::VT_BOOL) {
    hr = com::DISP_E_TYPEMISMATCH;
    description = "not a Boolean";
  }
  if (com::FAILED(hr)) {
    *error = Describe(hr, description);
    return hr;
  }
  *value = result.Get().boolVal != 0;
  return com::S_OK;
}

HRESULT DispatchDriver::GetLong(com::DISPID id, LONG* value, std::string* error) const {
  com::Variant result;
  std::string description;
  HRESULT hr = com::InvokeById(m_target.Get(), id, com::DISPATCH_PROPERTYGET, {}, result.Raw(),
                               &description);
  if (com::SUCCEEDED(hr) && result.Type() != com::VT_I4 && result.Type() != com::VT_I2) {
    hr = com::DISP_E_TYPEMISMATCH;
    description = "not an integer";
  }
  if (com::FAILED(hr)) {
    *error = Describe(hr, description);
    return hr;
  }
  *value = result.Type() == com::VT_I4 ? result.Get().lVal : result.Get().iVal;
  return com::S_OK;
}

HRESULT DispatchDriver::GetString(com::DISPID id, const std::string& argument, std::string* value,
                                  std::string* error) const {
  com::Variant result;
  std::string description;
  HRESULT hr =
      com::InvokeById(m_target.Get(), id, com::DISPATCH_PROPERTYGET,
                      {com::Variant(std::string_view(argument))}, result.Raw(), &description);
  if (com::SUCCEEDED(hr) && result.Type() != com::VT_BSTR) {
    hr = com::DISP_E_TYPEMISMATCH;
    description = "not a text";
  }
  if (com::FAILED(hr)) {
    *error = Describe(hr, description);
    return hr;
  }
  *value = com::Utf8FromBstr(result.Get().bstrVal);
  return com::S_OK;
}

void AttachToHost(HostLink& link) {
  // Step 1: a failed lookup leaves the class empty, and step 2 fails on it.
  com::CLSID clsid{};
  com::CLSIDFromProgID(kHostProgId, &clsid);

  // Step 2.
  com::IUnknown* running = nullptr;
  // A success code with no object is treated like a failed lookup.
  if (com::FAILED(com::GetActiveObject(clsid, nullptr, &running)) || running == nullptr) {
    ShowAttachFailure("GetActiveObject failed");
    return;
  }
  // Step 3.
  com::IDispatch* application = nullptr;
  const HRESULT hr =
      running->QueryInterface(com::IID_IDispatch, reinterpret_cast<void**>(&application));
  // The running object's reference goes either way; only the IDispatch reference from
  // QueryInterface is kept.
  running->Release();
  if (com::FAILED(hr) || application == nullptr) {
    ShowAttachFailure("QueryInterface( IID_IDispatch ... ) failed");
    return;
  }
  // Step 4.
  link.application = std::make_unique<DispatchDriver>(application);

  // Step 5.
  com::DISPID dataManagerId = 0;
  // Returning here leaves link.application set and link.dataManager empty.
  if (com::FAILED(com::GetDispId(application, kDataManagerName, &dataManagerId))) {
    ShowAttachFailure("Unable to get dispid of DataManager");
    return;
  }
  // Step 6.
  com::Variant dataManager;
  if (com::FAILED(com::InvokeById(application, dataManagerId, com::DISPATCH_PROPERTYGET, {},
                                  dataManager.Raw())) ||
      dataManager.Type() != com::VT_DISPATCH || dataManager.Get().pdispVal == nullptr) {
    ShowAttachFailure("Unable to get IDataManager Dispatch");
    return;
  }
  // Step 7: the driver takes its own reference; the variant lets go of its.
  com::IDispatch* manager = dataManager.Get().pdispVal;
  manager->AddRef();
  link.dataManager = std::make_unique<DispatchDriver>(manager);
}

}  // namespace telvane
