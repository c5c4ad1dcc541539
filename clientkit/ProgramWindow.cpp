/*
 * Holds the main-window helpers shared by dialog programs: the program's own path and the about
 * item with icons.
 */
#include "clientkit/ProgramWindow.h"

#include "platform/shell/Shell.h"
#include "platform/user/DialogBox.h"
#include "platform/user/User.h"

namespace clientkit {

std::string ProgramPath() {
  char path[MAX_PATH] = {};
  // A null module handle selects the running program's own file.
  shell::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

void AddAboutItemAndIcon(HWND dialog, const std::string& aboutText, UINT aboutCommand, HICON icon) {
  // The menu is left untouched when the text is empty or there is no system menu.
  if (HMENU menu = user::GetSystemMenu(dialog, FALSE); menu != nullptr && !aboutText.empty()) {
    user::AppendMenuA(menu, user::MF_SEPARATOR, 0, nullptr);
    user::AppendMenuA(menu, user::MF_STRING, aboutCommand, aboutText.c_str());
  }
  // The icons are set even when the menu step was skipped.
  user::SendMessageA(dialog, user::WM_SETICON, user::ICON_BIG, reinterpret_cast<LPARAM>(icon));
  user::SendMessageA(dialog, user::WM_SETICON, user::ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

}  // namespace clientkit
