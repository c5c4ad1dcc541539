#pragma once
// CVarnexX: the clients' wrapper of the arbitration control. Each operation
// is one late-bound call by dispatch id: narrow strings go as automation
// strings (an empty or null one as an empty string, never a null), Boolean
// results come back as C truth values, a string result as a narrow string.
// Without a control every call does nothing and returns FALSE or "".

#include <string>

#include "clientkit/COrvaneX.h"
#include "clientkit/ControlWrapper.h"

namespace clientkit {

inline constexpr com::CLSID kClsidVarnexX = com::MakeGuid("{59BAFFEE-06F1-448E-B950-259E07E114BB}");

inline constexpr com::DISPID kDispidLock = 2;
inline constexpr com::DISPID kDispidUnlock = 3;
inline constexpr com::DISPID kDispidSetDefaultApp = 4;
inline constexpr com::DISPID kDispidStartDefaultApp = 5;
inline constexpr com::DISPID kDispidGetFunctionFromKey = 6;

// How the plug-in clients create the arbitration control at run time (the
// style and rectangle are those of COrvaneX.h).
inline constexpr char kVarnexWindowName[] = "VarnexCtrl";
inline constexpr int kVarnexChildId = 3456;

class CVarnexX : public ControlWrapper {
 public:
  bool Create(LPCSTR windowName, DWORD style, const RECT& rect, HWND parent, int id);
  bool CreateAtRunTime(HWND parent);

  // Takes the display for the window so named; TRUE when the caller owns it.
  BOOL Lock(LPCSTR windowClass, LPCSTR windowCaption, LPCSTR exeName);
  void Unlock();
  void SetDefaultApp(LPCSTR exePath);
  // Starts the recorded default application unless it is `thisExePath`.
  BOOL StartDefaultApp(LPCSTR thisExePath);
  // The function name the user's key map gives `key`; "" for none.
  std::string GetFunctionFromKey(SHORT key);
};

}  // namespace clientkit
