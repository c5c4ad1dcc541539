#pragma once
// COrvaneX: the clients' wrapper of the display server control. It hosts
// the control in a child window of the client's dialog and calls its two
// operations that clients use, each one late-bound call by dispatch id.

#include "clientkit/ControlWrapper.h"
#include "platform/user/Messages.h"

namespace clientkit {

// The server control's class and its event interface.
inline constexpr com::CLSID kClsidOrvaneX = com::MakeGuid("{1B5298AA-C5DE-41BD-A6FC-361B79ACA996}");
inline constexpr com::IID kIidOrvaneXEvents =
    com::MakeGuid("{6CBA9386-6F67-42DD-8FE7-30CB66A1AF0A}");

// Dispatch ids of the operations and of the key event.
inline constexpr com::DISPID kDispidSetBitmap = 18;
inline constexpr com::DISPID kDispidSwitchOff = 22;
inline constexpr com::DISPID kDispidOnKeyPress = 11;

// How the plug-in clients create the server at run time, inside their
// hidden dialog: window name, child id, style (a child, not visible) and
// rectangle.
inline constexpr char kOrvaneWindowName[] = "OrvaneCtrl";
inline constexpr int kOrvaneChildId = 2345;
inline constexpr DWORD kRunTimeControlStyle = user::WS_CHILD;
inline constexpr RECT kRunTimeControlRect{0, 0, 128, 64};

class COrvaneX : public ControlWrapper {
 public:
  // Creates the server control in a new child window of `parent`; false
  // when it cannot be created (the wrapper then has no control).
  bool Create(LPCSTR windowName, DWORD style, const RECT& rect, HWND parent, int id);
  // Create with the plug-ins' run-time name, style, rectangle and child id.
  bool CreateAtRunTime(HWND parent);

  // Hands the server a picture (its dispatch interface) to show. Unlike
  // every other operation, a failure is not reported: the result code goes
  // back to the caller, who guards this call (SendCanvasToDisplay swallows
  // it). S_FALSE without a control.
  HRESULT SetBitmap(com::IDispatch* picture);
  // Switches the display off.
  void SwitchOff();
};

}  // namespace clientkit
