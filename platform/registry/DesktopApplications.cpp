/*
 * Finds desktop applications below the "applications" folder of each XDG data folder. It locates
 * the file for an id and decides whether the program is installed by reading its entry and finding
 * its programs on PATH. It also lists the ids whose MIME types match, from mimeinfo.cache or by
 * scanning every .desktop file. Folder order is precedence: Find stops at the first folder holding
 * the id, and Declaring drops ids that an earlier folder claims.
 */
#include "platform/registry/internal/DesktopApplications.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "platform/registry/internal/DesktopFolders.h"

namespace registry::detail {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSuffix = ".desktop";

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  // A path counts only if it exists, is a regular file and is executable by this process, so a
  // directory with its x bit set is refused.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool UsableId(std::string_view id) {
  // Rejects empty ids, ".", "..", and ids containing "/" or NUL, so the id stays a single name
  // inside the folder it is joined to.
  return !id.empty() && id != "." && id != ".." &&
         id.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// The desktop file that names `id` below `folder`: the file of that name, or
// one in a subfolder whose name and '-' make the id's start.
std::optional<fs::path> FileBelow(const fs::path& folder, std::string_view id) {
  std::error_code ec;
  const fs::path direct = folder / std::string(id);
  if (fs::is_regular_file(direct, ec)) return direct;
  // Each dash is tried in turn: for "org-foo-bar.desktop" it checks subfolder "org" with
  // "foo-bar.desktop", then subfolder "org-foo" with "bar.desktop", recursing into each subfolder
  // that exists.
  for (size_t dash = id.find('-'); dash != std::string_view::npos; dash = id.find('-', dash + 1)) {
    const fs::path sub = folder / std::string(id.substr(0, dash));
    // A dash at position 0 would give an empty subfolder name, so it is skipped.
    if (dash == 0 || !fs::is_directory(sub, ec)) continue;
    if (auto found = FileBelow(sub, id.substr(dash + 1))) return found;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> IdsInGroup(std::string_view text, std::string_view group,
                                    const TypeMatch& matches) {
  std::vector<std::string> ids;
  bool inGroup = false;
  ForEachLine(text, [&](std::string_view line) {
    if (line.empty() || line.front() == '#') return;
    if (line.front() == '[') {
      // A header line switches membership, and the comparison is exact, brackets included.
      inGroup = line == group;
      return;
    }
    const size_t equals = line.find('=');
    if (!inGroup || equals == std::string_view::npos ||
        !matches(TrimBlanks(line.substr(0, equals)))) {
      return;
    }
    for (std::string& id : SplitList(line.substr(equals + 1))) {
      // Ids keep the order in which they are first seen, and repeats are dropped.
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
    }
  });
  return ids;
}

bool IsInstalledProgram(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return IsExecutableFile(program);
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    // An empty PATH entry, as in "::" or a leading colon, means the current folder.
    if (IsExecutableFile((dir.empty() ? std::string(".") : std::string(dir)) + "/" + program)) {
      return true;
    }
    if (colon == std::string_view::npos) return false;
    dirs.remove_prefix(colon + 1);
  }
}

ApplicationFolders::ApplicationFolders() {
  for (const fs::path& folder : DataFolders()) m_folders.push_back(folder / "applications");
}

std::optional<fs::path> ApplicationFolders::FileIn(size_t index, std::string_view id) const {
  if (!UsableId(id) || index >= m_folders.size()) return std::nullopt;
  return FileBelow(m_folders[index], id);
}

std::optional<Application> ApplicationFolders::Find(std::string_view id) const {
  for (size_t i = 0; i < m_folders.size(); ++i) {
    // folder records i, which Declaring later compares to learn which folder owns an id.
    if (auto file = FileIn(i, id)) return Application{std::string(id), std::move(*file), i, {}};
  }
  return std::nullopt;
}

std::optional<Application> ApplicationFolders::Installed(std::string_view id) const {
  auto app = Find(id);
  if (!app) return std::nullopt;
  const auto text = ReadText(app->file);
  if (!text) return std::nullopt;
  app->entry = ReadDesktopEntry(*text);
  const DesktopEntry& keys = app->entry;
  // Hidden entries and entries without Exec count as not installed; TryExec, when set, and the
  // first Exec argument must both be found as executables.
  if (keys.hidden || !keys.exec) return std::nullopt;
  if (!keys.tryExec.empty() && !IsInstalledProgram(keys.tryExec)) return std::nullopt;
  const auto arguments = SplitExecArguments(UnescapeStringValue(*keys.exec));
  if (!arguments || arguments->empty() || !IsInstalledProgram(arguments->front())) {
    return std::nullopt;
  }
  return app;
}

std::vector<std::string> ApplicationFolders::Declaring(size_t index,
                                                       const TypeMatch& matches) const {
  if (index >= m_folders.size()) return {};
  const fs::path& folder = m_folders[index];
  std::vector<std::string> ids;
  if (const auto cache = ReadText(folder / "mimeinfo.cache")) {
    ids = IdsInGroup(*cache, "[MIME Cache]", matches);
  } else {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (!name.ends_with(kSuffix) || !it->is_regular_file(ec)) continue;
      std::string id = it->path().lexically_relative(folder).string();
      // Subfolder separators become dashes, so "sub/app.desktop" gets the id "sub-app.desktop",
      // which FileBelow resolves back to the file.
      std::replace(id.begin(), id.end(), '/', '-');
      const auto text = ReadText(it->path());
      if (!text) continue;
      for (const std::string& type : SplitList(ReadDesktopEntry(*text).mimeTypes)) {
        if (matches(type)) {
          ids.push_back(std::move(id));
          break;
        }
      }
    }
    // Sorting makes the scanned list independent of the order in which the directory lists its
    // entries.
    std::sort(ids.begin(), ids.end());
  }
  // A folder before this one that holds the id speaks for it.
  std::erase_if(ids, [&](const std::string& id) {
    const auto app = Find(id);
    return !app || app->folder != index;
  });
  return ids;
}

}  // namespace registry::detail
