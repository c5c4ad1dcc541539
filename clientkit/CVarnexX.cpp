#include "clientkit/CVarnexX.h"

namespace clientkit {
namespace {

// A Boolean result as a C truth value; anything but a true VT_BOOL is FALSE.
BOOL TruthOf(const com::Variant& result) {
  return result.Type() == com::VT_BOOL && result.Get().boolVal != com::VARIANT_FALSE ? TRUE : FALSE;
}

}  // namespace

bool CVarnexX::Create(LPCSTR windowName, DWORD style, const RECT& rect, HWND parent, int id) {
  return CreateControl(kClsidVarnexX, windowName, style, rect, parent, id);
}

bool CVarnexX::CreateAtRunTime(HWND parent) {
  return Create(kVarnexWindowName, kRunTimeControlStyle, kRunTimeControlRect, parent,
                kVarnexChildId);
}

BOOL CVarnexX::Lock(LPCSTR windowClass, LPCSTR windowCaption, LPCSTR exeName) {
  com::Variant result;
  Call(kDispidLock, "Lock", {StringArg(windowClass), StringArg(windowCaption), StringArg(exeName)},
       result.Put());
  return TruthOf(result);
}

void CVarnexX::Unlock() {
  Call(kDispidUnlock, "Unlock", {}, nullptr);
}

void CVarnexX::SetDefaultApp(LPCSTR exePath) {
  Call(kDispidSetDefaultApp, "SetDefaultApp", {StringArg(exePath)}, nullptr);
}

BOOL CVarnexX::StartDefaultApp(LPCSTR thisExePath) {
  com::Variant result;
  Call(kDispidStartDefaultApp, "StartDefaultApp", {StringArg(thisExePath)}, result.Put());
  return TruthOf(result);
}

std::string CVarnexX::GetFunctionFromKey(SHORT key) {
  com::Variant result;
  Call(kDispidGetFunctionFromKey, "GetFunctionFromKey", {com::Variant(key)}, result.Put());
  // The string is freed with `result`; null and empty both read as "".
  return result.Type() == com::VT_BSTR ? com::Utf8FromBstr(result.Get().bstrVal) : std::string();
}

}  // namespace clientkit
