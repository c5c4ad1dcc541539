#pragma once
// The resources compiled into Halvent: its window and about box templates,
// the about item's string, the program icon and the display background.

#include <string>

#include "platform/Types.h"
#include "platform/user/DialogBox.h"

namespace halvent {

inline constexpr UINT IDD_ABOUTBOX = 100;
inline constexpr UINT IDS_ABOUTBOX = 101;  // "&About Halvent..."
inline constexpr UINT IDD_HALVENT_DIALOG = 102;
inline constexpr UINT IDR_MAINFRAME = 128;  // the program icon
inline constexpr int IDB_BACKGROUND = 131;  // the clock frame's background
inline constexpr UINT IDM_ABOUTBOX = 0x0010;

inline constexpr int IDC_TIME = 1000;
inline constexpr int IDC_DATE = 1001;
inline constexpr int IDC_WEEKDAY = 1002;
inline constexpr int IDC_ORVANE = 1003;
inline constexpr int IDC_DEFAULT_APP = 1004;
inline constexpr int IDC_CLOSE_APP = 1005;
inline constexpr int IDC_VARNEX = 1007;
inline constexpr int IDC_AUTOSTART = 1008;
inline constexpr int IDC_STATIC = -1;

// The resource type the icon is compiled in as (a one-bit BMP file).
inline constexpr char kIconType[] = "ICON";

// The string resource `id`; empty when the program has none.
std::string LoadProgramString(UINT id);

// The dialog template `id` (IDD_HALVENT_DIALOG, IDD_ABOUTBOX); null for any
// other id.
const user::DialogTemplate* FindProgramDialog(UINT id);

// The module that holds the program's resources (the program itself).
HMODULE ProgramModule();

// The program icon. Icons are one-bit pictures here: the handle names the
// icon's bitmap, loaded once and kept for the life of the process.
HICON LoadProgramIcon();

}  // namespace halvent
