#include "clientkit/ProgramWindow.h"

#include <utility>

#include "platform/gdi/BmpFile.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/shell/Shell.h"
#include "platform/user/DialogBox.h"
#include "platform/user/User.h"

namespace clientkit {

std::string ProgramPath() {
  char path[MAX_PATH] = {};
  shell::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

HICON LoadIconResource(HMODULE module, UINT id) {
  const auto bytes = gdi::FindResourceBytes(module, "ICON", id);
  if (bytes.empty()) return nullptr;
  gdi::BitmapResult read = gdi::ReadBmp(bytes);
  return read.bitmap ? reinterpret_cast<HICON>(gdi::CreateBitmapHandle(std::move(*read.bitmap)))
                     : nullptr;
}

void AddAboutItemAndIcon(HWND dialog, const std::string& aboutText, UINT aboutCommand, HICON icon) {
  if (HMENU menu = user::GetSystemMenu(dialog, FALSE); menu != nullptr && !aboutText.empty()) {
    user::AppendMenuA(menu, user::MF_SEPARATOR, 0, nullptr);
    user::AppendMenuA(menu, user::MF_STRING, aboutCommand, aboutText.c_str());
  }
  user::SendMessageA(dialog, user::WM_SETICON, user::ICON_BIG, reinterpret_cast<LPARAM>(icon));
  user::SendMessageA(dialog, user::WM_SETICON, user::ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

}  // namespace clientkit
