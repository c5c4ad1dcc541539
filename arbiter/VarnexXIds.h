#pragma once
// The published identity of the VarnexX control: what clients, the registry
// and the type library know it by. None of it may change.

#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"

namespace arbiter {

inline constexpr com::GUID kLibidVarnexX = com::MakeGuid("{412608CE-8289-4388-84C9-CCB55D0EFFAA}");
inline constexpr com::IID kIidDVarnexX = com::MakeGuid("{7B95C39C-9DEF-409F-85F3-55B1DD5C9174}");
inline constexpr com::IID kIidDVarnexXEvents =
    com::MakeGuid("{7F9DD5B6-4B06-4A43-B6FF-211F6A78A85B}");
inline constexpr com::CLSID kClsidVarnexX = com::MakeGuid("{59BAFFEE-06F1-448E-B950-259E07E114BB}");
inline constexpr com::CLSID kClsidVarnexXPropPage =
    com::MakeGuid("{AE2B007A-5FF3-47ED-B475-31E6AEB67353}");

inline constexpr char kProgIdVarnexX[] = "VARNEXX.VarnexXCtrl.1";
inline constexpr char kProgIdVarnexXPropPage[] = "VARNEXX.VarnexXPropPage.1";

inline constexpr WORD kVersionMajor = 1;
inline constexpr WORD kVersionMinor = 0;

// Recompose on resize, cannot link inside, inside-out, activate when
// visible, invisible at run time, simple frame, set client site first.
inline constexpr DWORD kMiscStatus = 0x30591;

// Dispatch ids of _DVarnexX: 1 to 6 in the order of the dispatch table, and
// the platform's fixed id for the about box.
enum VarnexXDispid : com::DISPID {
  kDispidVersion = 1,
  kDispidLock = 2,
  kDispidUnlock = 3,
  kDispidSetDefaultApp = 4,
  kDispidStartDefaultApp = 5,
  kDispidGetFunctionFromKey = 6,
  kDispidAboutBox = -552,
};

}  // namespace arbiter
