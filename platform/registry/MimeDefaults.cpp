/*
 * Picks the default application for a MIME type. It reads every mimeapps.list and its
 * desktop-specific variants, from the config folders and then the application folders. For the
 * type and then each ancestor, it looks first for an installed default that was not removed, then
 * through defaults and additions in file order, then through applications that declare the type.
 * InstalledCache shares the Installed checks across all steps and ancestors.
 */
#include "platform/registry/internal/MimeDefaults.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/registry/internal/DesktopFolders.h"
#include "platform/registry/internal/MimeTypeTree.h"

namespace registry::detail {
namespace {

namespace fs = std::filesystem;

// One association file that exists, with its text.
struct AssociationFile {
  std::string text;
  // Desktop-specific files contribute only [Default Applications]; their removed and added groups
  // are ignored.
  bool desktopSpecific = false;  // "<desktop>-mimeapps.list": defaults only
};

// The lower-cased names of $XDG_CURRENT_DESKTOP ("ubuntu:GNOME").
std::vector<std::string> DesktopNames() {
  const char* value = std::getenv("XDG_CURRENT_DESKTOP");
  std::vector<std::string> names;
  std::string_view list = value != nullptr ? value : "";
  while (!list.empty()) {
    const size_t colon = list.find(':');
    std::string name(list.substr(0, colon));
    // Names are lower-cased, so "GNOME" looks up "gnome-mimeapps.list".
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A name containing '/' is dropped, since it would name a file in another folder.
    if (!name.empty() && name.find('/') == std::string::npos) names.push_back(std::move(name));
    list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
  }
  return names;
}

std::vector<AssociationFile> AssociationFiles(const ApplicationFolders& applications) {
  std::vector<fs::path> folders = ConfigFolders();
  folders.insert(folders.end(), applications.Folders().begin(), applications.Folders().end());
  const std::vector<std::string> desktops = DesktopNames();
  std::vector<AssociationFile> files;
  for (const fs::path& folder : folders) {
    for (const std::string& desktop : desktops) {
      // Within a folder, the desktop-specific files come first, in $XDG_CURRENT_DESKTOP order, and
      // mimeapps.list comes after them.
      if (auto text = ReadText(folder / (desktop + "-mimeapps.list"))) {
        files.push_back({std::move(*text), true});
      }
    }
    if (auto text = ReadText(folder / "mimeapps.list")) files.push_back({std::move(*text), false});
  }
  return files;
}

bool Contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The installed applications by id, each looked up once.
class InstalledCache {
 public:
  explicit InstalledCache(const ApplicationFolders& folders) : m_folders(folders) {}
  const std::optional<Application>& Get(const std::string& id) {
    auto it = m_known.find(id);
    // Failed lookups are stored as nullopt too, so a missing id is never checked twice.
    if (it == m_known.end()) it = m_known.emplace(id, m_folders.Installed(id)).first;
    return it->second;
  }

 private:
  const ApplicationFolders& m_folders;
  std::map<std::string, std::optional<Application>> m_known;
};

std::optional<Application> DefaultForType(const std::vector<AssociationFile>& files,
                                          const ApplicationFolders& applications,
                                          InstalledCache& installed, const TypeMatch& matches) {
  // Step 1: the first file's default that is installed and not removed.
  std::vector<std::string> removed;
  for (const AssociationFile& file : files) {
    if (!file.desktopSpecific) {
      // Removals build up across files, so a removal hides an id in the same file or in any later
      // file, but not in one already passed.
      for (auto& id : IdsInGroup(file.text, "[Removed Associations]", matches)) {
        removed.push_back(std::move(id));
      }
    }
    for (const std::string& id : IdsInGroup(file.text, "[Default Applications]", matches)) {
      if (Contains(removed, id)) continue;
      if (const auto& app = installed.Get(id)) return app;
    }
  }
  // Step 2: the preference list, defaults and additions file by file…
  removed.clear();
  std::vector<std::string> preferred;
  for (const AssociationFile& file : files) {
    if (!file.desktopSpecific) {
      for (auto& id : IdsInGroup(file.text, "[Removed Associations]", matches)) {
        removed.push_back(std::move(id));
      }
    }
    for (const char* group : {"[Default Applications]", "[Added Associations]"}) {
      if (file.desktopSpecific && std::string_view(group) != "[Default Applications]") continue;
      for (auto& id : IdsInGroup(file.text, group, matches)) {
        if (!Contains(removed, id)) preferred.push_back(std::move(id));
      }
    }
  }
  for (const std::string& id : preferred) {
    if (const auto& app = installed.Get(id)) return app;
  }
  // Step 3: …then the applications that declare the type, folder by folder.
  for (size_t i = 0; i < applications.Folders().size(); ++i) {
    for (const std::string& id : applications.Declaring(i, matches)) {
      // By now the removals from all files apply.
      if (Contains(removed, id)) continue;
      if (const auto& app = installed.Get(id)) return app;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Application> DefaultApplicationOf(std::string_view type) {
  const MimeTypeTree tree = MimeTypeTree::Load();
  const ApplicationFolders applications;
  const std::vector<AssociationFile> files = AssociationFiles(applications);
  InstalledCache installed(applications);
  // Ancestors are tried only after all three steps have failed for the type itself.
  for (const std::string& kind : tree.TypeAndAncestors(type)) {
    // matches compares canonical names, so an alias written in any association file counts as
    // kind.
    const TypeMatch matches = [&](std::string_view name) { return tree.Canonical(name) == kind; };
    if (auto app = DefaultForType(files, applications, installed, matches)) return app;
  }
  return std::nullopt;
}

}  // namespace registry::detail
