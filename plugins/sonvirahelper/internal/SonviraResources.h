#pragma once
// The resources compiled into SonviraHelper: the virtual display window and
// the info screen (dialog templates), the skin and the screen background
// (bitmaps), and the suite's readme (raw text).

#include "platform/Types.h"
#include "platform/user/DialogBox.h"

namespace sonvira {

inline constexpr UINT IDD_VIRTUAL_LCD = 12000;
inline constexpr int IDC_LCD_PLACEHOLDER = 12000;  // the glass the screen is painted on
inline constexpr UINT IDB_SKIN = 12001;            // 271 × 178, 24 bits, green see-through
inline constexpr int IDC_README = 12004;
inline constexpr UINT IDD_INFOSCREEN = 12006;
inline constexpr int IDC_TOGGLE_LCD = 12006;
inline constexpr UINT IDR_README = 12008;  // of type "RAW", CR LF lines, no terminator
inline constexpr char kRawType[] = "RAW";

// The see-through colour of the skin.
inline constexpr COLORREF kSkinColourKey = RGB(0, 255, 0);

// The dialog template `id` (IDD_VIRTUAL_LCD, IDD_INFOSCREEN); null for any
// other id.
const user::DialogTemplate* FindLibraryDialog(UINT id);

// The module that holds the library's resources (the library itself).
HMODULE LibraryModule();

}  // namespace sonvira
