#pragma once
// The published identity of the Orvane library and its control OrvaneX:
// what clients, the registry and the type library know them by. None of it
// may change.

#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"

namespace orvane {

inline constexpr com::GUID kLibidOrvane = com::MakeGuid("{76A91852-B50C-4802-BDE7-71048C9D5157}");
inline constexpr com::IID kIidIOrvaneX = com::MakeGuid("{CFD8604A-68B6-41C8-AB41-444AE176FCD3}");
inline constexpr com::IID kIidIOrvaneXEvents =
    com::MakeGuid("{6CBA9386-6F67-42DD-8FE7-30CB66A1AF0A}");
inline constexpr com::CLSID kClsidOrvaneX = com::MakeGuid("{1B5298AA-C5DE-41BD-A6FC-361B79ACA996}");

inline constexpr com::GUID kGuidTxActiveFormBorderStyle =
    com::MakeGuid("{29DCD89E-6D73-434D-9F85-D6A522C2381E}");
inline constexpr com::GUID kGuidTxPrintScale =
    com::MakeGuid("{3F23A662-33F5-44B9-BBBF-626EE6391E5D}");
inline constexpr com::GUID kGuidTxMouseButton =
    com::MakeGuid("{C932597B-AA95-4C2E-9090-75898662B518}");
inline constexpr com::GUID kGuidTxHelpType =
    com::MakeGuid("{E07B1D49-2335-4626-9357-77C75074D067}");

inline constexpr char kLibraryName[] = "Orvane";
inline constexpr char kClassName[] = "OrvaneX";
// The type library's name, a point, the class name.
inline constexpr char kProgIdOrvaneX[] = "Orvane.OrvaneX";
inline constexpr char kClassDescription[] = "OrvaneX Element";

inline constexpr WORD kVersionMajor = 1;
inline constexpr WORD kVersionMinor = 0;

// The control's own 0x12000 (acts like a label, simple frame) joined with
// set-client-site-first, activate-when-visible, inside-out,
// cannot-link-inside and recompose-on-resize (0x20191).
inline constexpr DWORD kMiscStatus = 0x32191;
// The toolbox picture is the module's bitmap resource 1.
inline constexpr int kToolboxBitmap = 1;
// The primary verb: "properties", shown in menus, never greyed.
inline constexpr char kPrimaryVerb[] = "Eigenschaften,0,2";

// Dispatch ids of IOrvaneX.
enum OrvaneXDispid : com::DISPID {
  kDispidVisible = 1,
  kDispidAutoScroll = 2,
  kDispidAutoSize = 3,
  kDispidAxBorderStyle = 4,
  kDispidCaption = -518,
  kDispidColor = -501,
  kDispidFont = -512,
  kDispidKeyPreview = 5,
  kDispidPixelsPerInch = 6,
  kDispidPrintScale = 7,
  kDispidScaled = 8,
  kDispidActive = 9,
  kDispidDropTarget = 10,
  kDispidHelpFile = 11,
  kDispidDoubleBuffered = 12,
  kDispidAlignDisabled = 13,
  kDispidVisibleDockClientCount = 14,
  kDispidEnabled = -514,
  kDispidCursor = 15,
  kDispidHelpType = 16,
  kDispidHelpKeyword = 17,
  kDispidSetBitmap = 18,
  kDispidIRCommands = 19,
  kDispidFlags = 20,
  kDispidCurrentIRCommand = 21,
  kDispidSwitchOff = 22,
};

// Dispatch ids of IOrvaneXEvents.
enum OrvaneXEventDispid : com::DISPID {
  kEventOnActivate = 1,
  kEventOnClick = 2,
  kEventOnCreate = 3,
  kEventOnDblClick = 5,
  kEventOnDestroy = 6,
  kEventOnDeactivate = 7,
  kEventOnKeyPress = 11,
  kEventOnPaint = 16,
};

// TxActiveFormBorderStyle.
enum TxActiveFormBorderStyle : LONG { afbNone = 0, afbSingle = 1, afbSunken = 2, afbRaised = 3 };
// TxPrintScale.
enum TxPrintScale : LONG { poNone = 0, poProportional = 1, poPrintToFit = 2 };
// TxMouseButton.
enum TxMouseButton : LONG { mbLeft = 0, mbRight = 1, mbMiddle = 2 };
// TxHelpType.
enum TxHelpType : LONG { htKeyword = 0, htContext = 1 };

}  // namespace orvane
