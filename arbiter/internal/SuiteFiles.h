#pragma once
// The control's files in the user's settings folder, and the one way it
// starts programs.

#include <string>
#include <string_view>

#include "platform/Types.h"

namespace arbiter {

inline constexpr char kLockFileName[] = "Varnex.lck";
inline constexpr char kSettingsFileName[] = "Varnex.ini";
inline constexpr char kKeyMapFileName[] = "VarnexRemote.ini";

// The settings folder (the user's application-data folder, created when
// missing and looked up anew on every call), a slash and `name`.
std::string SuiteFilePath(std::string_view name);

// Starts `path` with the verb "open", no parameters, in the folder that holds
// it, shown normally, owned by `owner` (may be null). Neither waits for the
// program nor looks at the outcome.
void LaunchProgram(HWND owner, const std::string& path);

}  // namespace arbiter
