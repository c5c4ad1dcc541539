#pragma once
// What the dialog programs share around their main window: the program's
// own file and the about item and icons the window gets when it starts.

#include <string>

#include "platform/Types.h"

namespace clientkit {

// The full path of the running program file.
std::string ProgramPath();

// The first steps of a main dialog's start: a separator and `aboutText`
// (command `aboutCommand`) at the end of the window's system menu, unless
// the text is empty; then `icon` as the window's large and small icon.
void AddAboutItemAndIcon(HWND dialog, const std::string& aboutText, UINT aboutCommand, HICON icon);

}  // namespace clientkit
