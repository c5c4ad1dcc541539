/*
 * Creation goes to CreateControl with the server's class id, and SetBitmap and SwitchOff each make
 * one dispatch call by id and name through ControlWrapper.
 */
#include "clientkit/COrvaneX.h"

namespace clientkit {

bool COrvaneX::Create(LPCSTR windowName, DWORD style, const RECT& rect, HWND parent, int id) {
  return CreateControl(kClsidOrvaneX, windowName, style, rect, parent, id);
}

bool COrvaneX::CreateAtRunTime(HWND parent) {
  return Create(kOrvaneWindowName, kRunTimeControlStyle, kRunTimeControlRect, parent,
                kOrvaneChildId);
}

HRESULT COrvaneX::SetBitmap(com::IDispatch* picture) {
  // The picture goes as the single variant argument with no result slot, so only the call's result
  // code reaches the caller.
  return Call(kDispidSetBitmap, "SetBitmap", {com::Variant(picture)}, nullptr, OnFailure::kReturn);
}

void COrvaneX::SwitchOff() {
  Call(kDispidSwitchOff, "SwitchOff", {}, nullptr);
}

}  // namespace clientkit
