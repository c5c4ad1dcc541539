#pragma once
// Internal: the applications the desktop knows, by desktop file id: the path
// of a desktop file below an applications folder of the data folders, with
// '/' turned into '-' ("kde/player.desktop" is "kde-player.desktop"); the
// first folder in precedence that holds an id shadows the others.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/internal/DesktopEntry.h"

namespace registry::detail {

struct Application {
  std::string id;
  std::filesystem::path file;  // its desktop file
  size_t folder = 0;           // index of the applications folder holding it
  DesktopEntry entry;
};

// Whether a type named in an association file is the one looked for.
using TypeMatch = std::function<bool(std::string_view type)>;

// The ids that group `group` ("[Default Applications]") of a mimeapps.list
// or mimeinfo.cache text gives the types `matches` accepts, in the order
// written.
std::vector<std::string> IdsInGroup(std::string_view text, std::string_view group,
                                    const TypeMatch& matches);

// Whether `program` (a path, or a name looked up in PATH) is an executable
// file.
bool IsInstalledProgram(const std::string& program);

class ApplicationFolders {
 public:
  // The applications folders of the data folders, in precedence order.
  ApplicationFolders();

  const std::vector<std::filesystem::path>& Folders() const { return m_folders; }

  // The application `id` names, when it is installed: its desktop file is
  // not Hidden, and its TryExec and its Exec line's program are installed.
  std::optional<Application> Installed(std::string_view id) const;

  // The ids of the applications whose desktop files in folder `index`
  // declare a type `matches` accepts: from the folder's mimeinfo.cache, else
  // from the MimeType lines of its desktop files (in id order). Ids that a
  // folder before it shadows are left out.
  std::vector<std::string> Declaring(size_t index, const TypeMatch& matches) const;

 private:
  // The desktop file of `id` in folder `index`, if it holds one.
  std::optional<std::filesystem::path> FileIn(size_t index, std::string_view id) const;
  // The id's desktop file and the folder holding it, first in precedence.
  std::optional<Application> Find(std::string_view id) const;

  std::vector<std::filesystem::path> m_folders;
};

}  // namespace registry::detail
