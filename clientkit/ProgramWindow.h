#pragma once
// What the dialog programs share around their main window: the program's
// own file, its icon compiled in as a one-bit BMP file, and the about item
// and icons the window gets when it starts.

#include <string>

#include "platform/Types.h"

namespace clientkit {

// The full path of the running program file.
std::string ProgramPath();

// The icon `id` of `module` (resource type "ICON", a one-bit BMP file): a
// handle that names the icon's bitmap; null when the module has none.
HICON LoadIconResource(HMODULE module, UINT id);

// The first steps of a main dialog's start: a separator and `aboutText`
// (command `aboutCommand`) at the end of the window's system menu, unless
// the text is empty; then `icon` as the window's large and small icon.
void AddAboutItemAndIcon(HWND dialog, const std::string& aboutText, UINT aboutCommand, HICON icon);

}  // namespace clientkit
