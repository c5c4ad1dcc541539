#pragma once
// Internal: the file-type associations under HKEY_LOCAL_MACHINE
// "SOFTWARE\Classes", answered from the desktop's own associations where the
// registry file holds no value:
// - "SOFTWARE\Classes\.ext", default value: the MIME type that
//   shared-mime-info's globs ($XDG_DATA_HOME, then $XDG_DATA_DIRS, each
//   mime/globs2) give "*.ext"; the glob's weight decides, and a glob marked
//   case-sensitive matches only its own case;
// - "SOFTWARE\Classes\<type>\shell\open\command", default value: the Exec
//   line of the type's default application (MimeDefaults.h) as a command
//   line in the platform's quoting: the program first, never opened with a
//   quote, then its arguments, "%1" where the files go (the field codes %f,
//   %F, %u, %U), the other field codes expanded:
//   "/usr/bin/vlc --started-from-file %1",
//   "flatpak run --file-forwarding org.example.Player @@u %1 @@".
//   The shell runs such a command with the file where "%1" stands.
// Every other key or value is not the desktop's.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/internal/DesktopEntry.h"

namespace registry::detail {

// The desktop's default value of the key at `path` below
// HKEY_LOCAL_MACHINE; nothing when the desktop gives none.
std::optional<std::string> DesktopClassesValue(const std::vector<std::string>& path);

// The parsers of the desktop's files, one text each:
// the MIME type that the heaviest glob "*<extension>" of a globs2 text gives
// (the first of equal weight); nothing without one.
std::optional<std::string> MimeTypeInGlobs(std::string_view text, const std::string& extension);
// The command text for an Exec value (string escapes still in it) of the
// desktop file `desktopFile` with those keys; nothing for an empty or badly
// quoted one, or one whose program is a field code.
std::optional<std::string> CommandOfDesktopExec(const std::string& exec,
                                                const DesktopEntry& keys = {},
                                                const std::string& desktopFile = "");

}  // namespace registry::detail
