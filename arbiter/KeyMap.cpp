#include "arbiter/internal/KeyMap.h"

#include <cstdio>
#include <cstring>

#include "arbiter/internal/SuiteFiles.h"
#include "platform/profile/Profile.h"

namespace arbiter {
namespace {

constexpr DWORD kNameBuffer = 200;  // function names: at most 199 characters
constexpr DWORD kPathBuffer = 260;  // launch entries: at most 259 characters

}  // namespace

std::string GetFunctionFromKey(HWND owner, SHORT key) {
  // 1. The key as the user writes it: "%d" of the signed 16-bit code.
  char keyText[8] = {};
  std::snprintf(keyText, sizeof keyText, "%d", static_cast<int>(key));

  // 2.
  char name[kNameBuffer] = {};
  const std::string keyMap = SuiteFilePath(kKeyMapFileName);
  profile::GetPrivateProfileStringA("Keys", keyText, "", name, kNameBuffer, keyMap.c_str());

  // 3. A launch entry under the (possibly cut) name starts its program.
  if (name[0] != '\0') {
    char program[kPathBuffer] = {};
    const std::string settings = SuiteFilePath(kSettingsFileName);
    profile::GetPrivateProfileStringA("Global", name, "", program, kPathBuffer, settings.c_str());
    if (program[0] != '\0') {
      LaunchProgram(owner, std::string(program, ::strnlen(program, sizeof program)));
    }
  }
  // 4. Returned also when a program was started: a client may act on it too.
  return std::string(name, ::strnlen(name, sizeof name));
}

}  // namespace arbiter
