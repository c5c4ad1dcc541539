#pragma once
// Internal: the current user's Run key, realised as the XDG autostart
// entries that a Linux desktop starts at login. Value NAME is the entry
// $XDG_CONFIG_HOME/autostart/NAME.desktop; its data is the program the
// entry's Exec line starts. Only string values can be realised.

#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace registry::detail {

// Whether a key path below HKEY_CURRENT_USER names the Run key
// ("SOFTWARE\Microsoft\Windows\CurrentVersion\Run", letter case ignored).
bool IsRunKeyPath(const std::vector<std::string>& path);

// The command of entry `name`: ERROR_FILE_NOT_FOUND when there is none (also
// for an entry the desktop treats as removed, Hidden=true, or one without an
// Exec line).
LONG QueryRunValue(const std::string& name, std::string& command);
// Writes entry `name` that starts `program`; ERROR_INVALID_PARAMETER for a
// name that cannot be a file name, ERROR_ACCESS_DENIED when the entry
// cannot be written.
LONG SetRunValue(const std::string& name, const std::string& program);
// Removes entry `name`; ERROR_FILE_NOT_FOUND when there is none.
LONG DeleteRunValue(const std::string& name);

// The Exec value that starts `program` with no arguments: quoted where the
// desktop-entry rules require it, '%' doubled, and written with the escapes
// of a string value.
std::string ExecValueFor(const std::string& program);
// The command an Exec value stands for: its first argument unquoted, then
// the rest as written; nothing when the quoting is broken.
std::optional<std::string> CommandOfExecValue(const std::string& value);

}  // namespace registry::detail
