#pragma once
// Internal: the parts of a desktop entry file (the XDG format of autostart
// entries and of the applications that open documents) that the registry
// reads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace registry::detail {

// The keys of the [Desktop Entry] group that matter here.
struct DesktopEntry {
  std::optional<std::string> exec;  // the Exec value, string escapes still in it
  bool hidden = false;              // Hidden=true: the desktop treats it as removed
  std::string tryExec;              // TryExec: a program that must be installed
  std::string mimeTypes;            // MimeType: the types it opens, ';'-separated
  std::string name;                 // Name, for the field code %c
  std::string icon;                 // Icon, for the field code %i
};

DesktopEntry ReadDesktopEntry(std::string_view text);

// Whether two names are the same without regard to (ASCII) letter case, as
// registry names compare.
bool SameNameNoCase(std::string_view a, std::string_view b);

// `text` without the spaces and tabs around it (and a carriage return at
// its end).
std::string_view TrimBlanks(std::string_view text);

// The Exec value's string escapes undone (\s, \n, \t, \r, \\).
std::string UnescapeStringValue(std::string_view value);

// The arguments of an Exec value (escapes already undone): split at blanks,
// double-quoted arguments unquoted. Nothing when a quote is not closed.
std::optional<std::vector<std::string>> SplitExecArguments(std::string_view text);

}  // namespace registry::detail
