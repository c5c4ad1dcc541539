#pragma once
// Internal: where the desktop keeps its association files, and reading them.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/internal/DesktopEntry.h"

namespace registry::detail {

// $XDG_DATA_HOME, then each absolute folder of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share), in precedence order.
std::vector<std::filesystem::path> DataFolders();
// $XDG_CONFIG_HOME, then each absolute folder of $XDG_CONFIG_DIRS (default
// /etc/xdg).
std::vector<std::filesystem::path> ConfigFolders();

// The whole text of a file; nothing when it cannot be read.
std::optional<std::string> ReadText(const std::filesystem::path& path);

// Calls `line` for every line of `text`, without its line end and the blanks
// around it.
template <typename F>
void ForEachLine(std::string_view text, F&& line) {
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    line(TrimBlanks(text.substr(0, eol)));
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
  }
}

// The items of a ';'-separated list ("a.desktop;b.desktop;"), blanks
// trimmed, empty ones left out.
std::vector<std::string> SplitList(std::string_view list);

}  // namespace registry::detail
