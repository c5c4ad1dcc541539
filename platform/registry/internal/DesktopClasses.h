#pragma once
// Internal: the file-type associations under HKEY_LOCAL_MACHINE
// "SOFTWARE\Classes", answered from the desktop's own associations where the
// registry file holds no value:
// - "SOFTWARE\Classes\.ext", default value: the MIME type that
//   shared-mime-info's globs ($XDG_DATA_HOME, then $XDG_DATA_DIRS, each
//   mime/globs2) give "*.ext"; the glob's weight decides, and a glob marked
//   case-sensitive matches only its own case;
// - "SOFTWARE\Classes\<type>\shell\open\command", default value: the Exec
//   line of the type's default application (mimeapps.list [Default
//   Applications] in $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, then the
//   applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS), as a command
//   with the program quoted first and the field codes (%f, %U, …) removed:
//   "\"/usr/bin/vlc\" --started-from-file".
// Every other key or value is not the desktop's.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace registry::detail {

// The desktop's default value of the key at `path` below
// HKEY_LOCAL_MACHINE; nothing when the desktop gives none.
std::optional<std::string> DesktopClassesValue(const std::vector<std::string>& path);

// The parsers of the desktop's files, one text each:
// the MIME type that the heaviest glob "*<extension>" of a globs2 text gives
// (the first of equal weight); nothing without one.
std::optional<std::string> MimeTypeInGlobs(std::string_view text, const std::string& extension);
// The desktop ids that a mimeapps.list text gives `type` in [Default
// Applications]; nothing when it has no entry for it.
std::optional<std::vector<std::string>> DefaultApplications(std::string_view text,
                                                            const std::string& type);
// The command text for an Exec value (string escapes still in it); nothing
// for an empty or badly quoted one.
std::optional<std::string> CommandOfDesktopExec(const std::string& exec);

}  // namespace registry::detail
