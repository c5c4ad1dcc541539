/*
 * Wraps an in-process COM control reached through IDispatch. The constructor initialises COM and
 * creates the control, and the destructor releases the control before uninitialising COM. Every
 * operation goes through Call, which invokes a method by dispatch id and records a readable error
 * on failure; each public method turns the VARIANT result into a plain outcome.
 */
#include "tools/display-client/ArbiterControl.h"

namespace display_client {
namespace {

// The control's published class and dispatch ids.
constexpr com::CLSID kClsidVarnexX = com::MakeGuid("{59BAFFEE-06F1-448E-B950-259E07E114BB}");
// These must equal the control's own dispatch ids, since InvokeById addresses methods by number
// alone.
constexpr com::DISPID kDispidLock = 2;
constexpr com::DISPID kDispidUnlock = 3;
constexpr com::DISPID kDispidStartDefaultApp = 5;
constexpr com::DISPID kDispidGetFunctionFromKey = 6;

bool IsTrue(const com::Variant& value) {
  return value.Type() == com::VT_BOOL && value.Get().boolVal != com::VARIANT_FALSE;
}

}  // namespace

ArbiterControl::ArbiterControl() {
  // CoUninitialize runs in the destructor only if this succeeded, which keeps the two calls
  // balanced.
  m_initialised = com::SUCCEEDED(com::CoInitialize(nullptr));
  const HRESULT hr = com::CoCreateInstance(kClsidVarnexX, nullptr, com::CLSCTX_INPROC_SERVER,
                                           com::IID_IDispatch, m_control.PutVoid());
  if (com::FAILED(hr)) {
    const std::string why = com::GetLastErrorText();
    m_lastError = "cannot create the VarnexX control: " + com::ResultText(hr) +
                  (why.empty() ? "" : ": " + why) + " (is libvarnexx.so registered?)";
  }
}

ArbiterControl::~ArbiterControl() {
  // The control is released first so it is never held after COM is uninitialised on this thread.
  m_control.Reset();
  if (m_initialised) {
    com::CoUninitialize();
  }
}

HRESULT ArbiterControl::Call(com::DISPID id, std::initializer_list<com::Variant> args,
                             com::VARIANT* result, const char* what) {
  if (!Ready()) {
    // Without a control the call fails at once, and m_lastError keeps the creation message rather
    // than naming this call.
    return com::E_POINTER;
  }
  std::string why;
  const HRESULT hr = com::InvokeById(m_control.Get(), id, com::DISPATCH_METHOD, args, result, &why);
  if (com::FAILED(hr)) {
    m_lastError =
        std::string(what) + " failed: " + com::ResultText(hr) + (why.empty() ? "" : ": " + why);
  }
  return hr;
}

LockOutcome ArbiterControl::Lock(std::string_view windowClass, std::string_view caption,
                                 std::string_view exe) {
  com::Variant owner;
  if (com::FAILED(Call(kDispidLock,
                       {com::Variant(windowClass), com::Variant(caption), com::Variant(exe)},
                       owner.Put(), "Lock"))) {
    return LockOutcome::kFailed;
  }
  // A call that succeeded but returned anything other than a VT_BOOL true counts as refused, not
  // failed.
  return IsTrue(owner) ? LockOutcome::kOwner : LockOutcome::kRefused;
}

bool ArbiterControl::Unlock() {
  return com::SUCCEEDED(Call(kDispidUnlock, {}, nullptr, "Unlock"));
}

bool ArbiterControl::StartDefaultApp(std::string_view ownPath, bool* started) {
  com::Variant result;
  if (com::FAILED(
          Call(kDispidStartDefaultApp, {com::Variant(ownPath)}, result.Put(), "StartDefaultApp"))) {
    return false;
  }
  // started is optional and is written only after a successful call.
  if (started != nullptr) {
    *started = IsTrue(result);
  }
  return true;
}

bool ArbiterControl::GetFunctionFromKey(SHORT key, std::string* name) {
  com::Variant result;
  if (com::FAILED(Call(kDispidGetFunctionFromKey, {com::Variant(key)}, result.Put(),
                       "GetFunctionFromKey"))) {
    return false;
  }
  *name = result.Type() == com::VT_BSTR ? com::Utf8FromBstr(result.Get().bstrVal) : "";
  return true;
}

}  // namespace display_client
