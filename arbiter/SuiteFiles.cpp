#include "arbiter/internal/SuiteFiles.h"

#include <cstring>

#include "platform/shell/Shell.h"

namespace arbiter {
namespace {

constexpr INT kShowNormal = 1;  // the platform's SW_SHOWNORMAL

}  // namespace

std::string SuiteFilePath(std::string_view name) {
  // The folder buffer starts as the file-system root, the place the files go
  // when the platform cannot name the user's folder (the desktop design's
  // preset was the root of the system drive).
  char folder[MAX_PATH] = "/";
  shell::SHGetSpecialFolderPathA(nullptr, folder, shell::CSIDL_APPDATA, TRUE);
  std::string path(folder, ::strnlen(folder, sizeof folder));
  path += '/';
  path += name;
  return path;
}

void LaunchProgram(HWND owner, const std::string& path) {
  // 1. The program's own folder is its working folder; a bare name gets the
  //    platform's default (the empty string).
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  // 2, 3. Fire and forget.
  shell::ShellExecuteA(owner, "open", path.c_str(), "", folder.c_str(), kShowNormal);
}

}  // namespace arbiter
