#pragma once
// The resources compiled into the VarnexX module: its strings, the about box
// and property page templates, the toolbox picture and the icon.

#include <string>

#include "platform/Types.h"
#include "platform/user/DialogBox.h"

namespace arbiter {

inline constexpr UINT IDS_VARNEXX = 1;                // "VarnexX Control"
inline constexpr UINT IDS_VARNEXX_PPG = 2;            // "VarnexX Property Page"
inline constexpr UINT IDS_VARNEXX_PPG_CAPTION = 200;  // "General"
inline constexpr UINT IDD_ABOUTBOX_VARNEXX = 1;
inline constexpr UINT IDD_PROPPAGE_VARNEXX = 200;
inline constexpr UINT IDB_VARNEXX = 1;   // toolbox picture
inline constexpr UINT IDI_ABOUTDLL = 1;  // icon of the about box
inline constexpr int IDC_STATIC = -1;
// The resource type the icon is compiled in as (a one-bit BMP file).
inline constexpr char kIconType[] = "ICON";

// The module these resources are compiled into: the instance its dialogs
// name their icon in.
HMODULE ResourceModule();

// The string resource `id`; empty when the module has none.
std::string LoadModuleString(UINT id);

// The dialog template `id`; null when the module has none.
const user::DialogTemplate* FindModuleDialog(UINT id);

// A new one-bit bitmap of the picture `id` (IDB_VARNEXX, 16 × 15) or of the
// icon (IDI_ABOUTDLL, 32 × 32), owned by the caller; null for any other id.
HBITMAP LoadModuleBitmap(UINT id);
HBITMAP LoadModuleIcon(UINT id);

}  // namespace arbiter
