#pragma once
// The resources compiled into Quorbit: its window and about box templates,
// the about item's string, the program icon, the display background and the
// type icons (PickerScreen.h).

#include <string>

#include "platform/Types.h"
#include "platform/user/DialogBox.h"

namespace quorbit {

inline constexpr UINT IDD_ABOUTBOX = 100;
inline constexpr UINT IDS_ABOUTBOX = 101;  // "&About Quorbit..."
inline constexpr UINT IDD_QUORBIT_DIALOG = 102;
inline constexpr UINT IDR_MAINFRAME = 128;  // the program icon
inline constexpr int IDB_BACKGROUND = 130;  // the screen's background
inline constexpr UINT IDM_ABOUTBOX = 0x0010;

inline constexpr int IDC_ORVANE = 1000;
inline constexpr int IDC_LIST = 1001;
inline constexpr int IDC_UP = 1002;
inline constexpr int IDC_LEFT = 1003;
inline constexpr int IDC_OK = 1004;
inline constexpr int IDC_RIGHT = 1005;
inline constexpr int IDC_DOWN = 1006;
inline constexpr int IDC_START_DIR = 1007;
inline constexpr int IDC_MAX_ROWS = 1008;
inline constexpr int IDC_FOLDER_APP = 1009;
inline constexpr int IDC_STATIC = -1;

// The string resource `id`; empty when the program has none.
std::string LoadProgramString(UINT id);

// The dialog template `id` (IDD_QUORBIT_DIALOG, IDD_ABOUTBOX); null for any
// other id.
const user::DialogTemplate* FindProgramDialog(UINT id);

// The module that holds the program's resources (the program itself).
HMODULE ProgramModule();

// The program icon: the handle names the icon's one-bit bitmap, loaded once
// and kept for the life of the process.
HICON LoadProgramIcon();

}  // namespace quorbit
