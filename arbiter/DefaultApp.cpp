/*
 * Records and launches the suite's default application. The setting lives in the settings file in
 * the user's application-data folder. SetDefaultApp writes the path there, and StartDefaultApp
 * reads it back and launches it unless it is empty or names the caller.
 */
#include "arbiter/internal/DefaultApp.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "arbiter/internal/SuiteFiles.h"
#include "platform/profile/Profile.h"

namespace arbiter {
namespace {

constexpr char kSection[] = "General";
constexpr char kEntry[] = "DefaultApp";
constexpr DWORD kValueBuffer = 260;  // at most 259 characters; longer values are cut

// Compares only ASCII letters without regard to case, and lengths must match: "C:/App.EXE" equals
// "c:/app.exe", while other bytes must match exactly.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

void SetDefaultApp(const std::string& exePath) {
  const std::string settings = SuiteFilePath(kSettingsFileName);
  profile::WritePrivateProfileStringA(kSection, kEntry, exePath.c_str(), settings.c_str());
}

bool StartDefaultApp(HWND owner, const std::string& thisExePath) {
  // 1.
  char value[kValueBuffer] = {};
  const std::string settings = SuiteFilePath(kSettingsFileName);
  profile::GetPrivateProfileStringA(kSection, kEntry, "", value, kValueBuffer, settings.c_str());
  // strnlen keeps the length within the buffer even if the value fills it completely.
  const std::string_view defaultApp(value, ::strnlen(value, sizeof value));
  // 2. Nobody recorded, or the caller is the default application itself.
  if (defaultApp.empty() || EqualIgnoringCase(thisExePath, defaultApp)) {
    return false;
  }
  // 3.
  LaunchProgram(owner, std::string(defaultApp));
  // True means a launch was requested, not that the program started.
  return true;
}

}  // namespace arbiter
