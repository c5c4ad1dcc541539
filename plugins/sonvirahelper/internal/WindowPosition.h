#pragma once
// Where the virtual display window was when it last closed: "PosX" and
// "PosY" under HKEY_CURRENT_USER\Software\Varnex\Sonvira, each the decimal
// text of a screen coordinate, stored without a terminator.

#include "platform/Types.h"

namespace sonvira {

inline constexpr char kPositionKey[] = "Software\\Varnex\\Sonvira";

// Moves `window` to the saved position, kept on the desktop (x at most its
// right edge less the window's width, then at least 0; y likewise). A key
// or value that cannot be read counts as 0.
void RestoreWindowPosition(HWND window);

// Saves `window`'s left and top edges, creating the key when missing.
void SaveWindowPosition(HWND window);

}  // namespace sonvira
