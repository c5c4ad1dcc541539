/*
 * Builds the XDG data and config folder lists, with the user's home folder first. It also offers
 * helpers to read a whole file and to split semicolon lists.
 */
#include "platform/registry/internal/DesktopFolders.h"

#include <cstdlib>

#include "platform/file/AtomicFile.h"
#include "platform/file/Xdg.h"

namespace registry::detail {
namespace {

namespace fs = std::filesystem;

// The absolute folders of a colon-separated XDG list, or its default.
std::vector<fs::path> FolderList(const char* variable, std::string_view fallback) {
  const char* value = std::getenv(variable);
  // An unset or empty variable falls back to the default list, and relative entries are skipped.
  std::string_view list = value != nullptr && value[0] != '\0' ? value : fallback;
  std::vector<fs::path> folders;
  while (!list.empty()) {
    const size_t colon = list.find(':');
    const std::string_view folder = list.substr(0, colon);
    if (!folder.empty() && folder.front() == '/') folders.emplace_back(folder);
    list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
  }
  return folders;
}

}  // namespace

std::vector<fs::path> DataFolders() {
  // The home folder comes first, so callers that stop at the first match let it win over the
  // system folders.
  std::vector<fs::path> folders{file::DataHome()};
  for (auto& folder : FolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) {
    folders.push_back(std::move(folder));
  }
  return folders;
}

std::vector<fs::path> ConfigFolders() {
  std::vector<fs::path> folders{file::ConfigHome()};
  for (auto& folder : FolderList("XDG_CONFIG_DIRS", "/etc/xdg")) {
    folders.push_back(std::move(folder));
  }
  return folders;
}

std::optional<std::string> ReadText(const fs::path& path) {
  std::string text;
  int error = 0;
  // Any outcome other than kRead, including a missing file, gives nullopt.
  if (file::ReadWholeFile(path, text, error) != file::ReadResult::kRead) return std::nullopt;
  return text;
}

std::vector<std::string> SplitList(std::string_view list) {
  std::vector<std::string> items;
  while (!list.empty()) {
    const size_t semicolon = list.find(';');
    const std::string_view item = TrimBlanks(list.substr(0, semicolon));
    // Items are trimmed and empty ones dropped: "a; ;b;" gives a and b.
    if (!item.empty()) items.emplace_back(item);
    list.remove_prefix(semicolon == std::string_view::npos ? list.size() : semicolon + 1);
  }
  return items;
}

}  // namespace registry::detail
