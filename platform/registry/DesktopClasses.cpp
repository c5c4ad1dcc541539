#include "platform/registry/internal/DesktopClasses.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/file/AtomicFile.h"
#include "platform/file/Xdg.h"
#include "platform/registry/internal/DesktopEntry.h"

namespace registry::detail {
namespace {

namespace fs = std::filesystem;

// The absolute folders of a colon-separated XDG list, or its default.
std::vector<fs::path> FolderList(const char* variable, std::string_view fallback) {
  const char* value = std::getenv(variable);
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

std::vector<fs::path> DataFolders() {
  std::vector<fs::path> folders{file::DataHome()};
  for (auto& folder : FolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) {
    folders.push_back(std::move(folder));
  }
  return folders;
}

std::optional<std::string> ReadText(const fs::path& path) {
  std::string text;
  int error = 0;
  if (file::ReadWholeFile(path, text, error) != file::ReadResult::kRead) return std::nullopt;
  return text;
}

// Calls `line` for every line of `text`, without its line end.
template <typename F>
void ForEachLine(std::string_view text, F&& line) {
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    line(TrimBlanks(text.substr(0, eol)));
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
  }
}

// A globs2 line "weight:type:glob[:flags…]".
struct Glob {
  int weight = 0;
  std::string_view type;
  std::string_view pattern;
  bool caseSensitive = false;
};

std::optional<Glob> ParseGlobLine(std::string_view line) {
  if (line.empty() || line.front() == '#') return std::nullopt;
  Glob glob;
  const size_t first = line.find(':');
  const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::string_view weight = line.substr(0, first);
  if (weight.empty() || weight.size() > 4) return std::nullopt;
  for (const char c : weight) {
    if (c < '0' || c > '9') return std::nullopt;
    glob.weight = glob.weight * 10 + (c - '0');
  }
  glob.type = line.substr(first + 1, second - first - 1);
  std::string_view rest = line.substr(second + 1);
  const size_t third = rest.find(':');
  glob.pattern = rest.substr(0, third);
  if (third != std::string_view::npos) {
    std::string_view flags = rest.substr(third + 1);
    flags = flags.substr(0, flags.find(':'));
    while (!flags.empty()) {
      const size_t comma = flags.find(',');
      if (flags.substr(0, comma) == "cs") glob.caseSensitive = true;
      flags.remove_prefix(comma == std::string_view::npos ? flags.size() : comma + 1);
    }
  }
  if (glob.type.empty() || glob.pattern.empty()) return std::nullopt;
  return glob;
}

// The heaviest glob "*<extension>" of one globs2 text, the first of equal
// ones.
}  // namespace

std::optional<std::string> MimeTypeInGlobs(std::string_view text, const std::string& extension) {
  std::optional<std::string> best;
  int bestWeight = -1;
  ForEachLine(text, [&](std::string_view line) {
    const auto glob = ParseGlobLine(line);
    if (!glob || glob->pattern.size() != extension.size() + 1 || glob->pattern.front() != '*') {
      return;
    }
    const std::string_view suffix = glob->pattern.substr(1);
    const bool matches =
        glob->caseSensitive ? suffix == extension : SameNameNoCase(suffix, extension);
    if (matches && glob->weight > bestWeight) {
      bestWeight = glob->weight;
      best = std::string(glob->type);
    }
  });
  return best;
}

namespace {

// The MIME type of names ending in `extension` (".mp3"), from the first
// globs2 that has a glob for it.
std::optional<std::string> MimeTypeOfExtension(const std::string& extension) {
  if (extension.size() < 2 || extension.find_first_of("*?[") != std::string::npos) {
    return std::nullopt;
  }
  for (const fs::path& folder : DataFolders()) {
    const auto text = ReadText(folder / "mime" / "globs2");
    if (!text) continue;
    if (auto type = MimeTypeInGlobs(*text, extension)) return type;
  }
  return std::nullopt;
}

// The desktop file of application `id` ("vlc.desktop") in the applications
// folders.
std::optional<std::string> FindApplication(std::string_view id) {
  if (id.empty() || id.find('/') != std::string_view::npos || id == "." || id == "..") {
    return std::nullopt;
  }
  for (const fs::path& folder : DataFolders()) {
    if (auto text = ReadText(folder / "applications" / std::string(id))) return text;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> DefaultApplications(std::string_view text,
                                                            const std::string& type) {
  bool inGroup = false;
  std::optional<std::vector<std::string>> ids;
  ForEachLine(text, [&](std::string_view line) {
    if (ids || line.empty() || line.front() == '#') return;
    if (line.front() == '[') {
      inGroup = line == "[Default Applications]";
      return;
    }
    const size_t equals = line.find('=');
    if (!inGroup || equals == std::string_view::npos ||
        !SameNameNoCase(TrimBlanks(line.substr(0, equals)), type)) {
      return;
    }
    std::vector<std::string> found;
    std::string_view list = TrimBlanks(line.substr(equals + 1));
    while (!list.empty()) {
      const size_t semicolon = list.find(';');
      const std::string_view id = TrimBlanks(list.substr(0, semicolon));
      if (!id.empty()) found.emplace_back(id);
      list.remove_prefix(semicolon == std::string_view::npos ? list.size() : semicolon + 1);
    }
    ids = std::move(found);
  });
  return ids;
}

namespace {

// The command of the default application of `type`.
std::optional<std::string> OpenCommandOfType(const std::string& type) {
  std::vector<fs::path> lists{file::ConfigHome() / "mimeapps.list"};
  for (const auto& folder : FolderList("XDG_CONFIG_DIRS", "/etc/xdg")) {
    lists.push_back(folder / "mimeapps.list");
  }
  for (const auto& folder : DataFolders()) {
    lists.push_back(folder / "applications" / "mimeapps.list");
  }
  for (const fs::path& list : lists) {
    const auto text = ReadText(list);
    if (!text) continue;
    const auto ids = DefaultApplications(*text, type);
    if (!ids) continue;
    for (const std::string& id : *ids) {
      const auto entry = FindApplication(id);
      if (!entry) continue;
      const DesktopEntry keys = ReadDesktopEntry(*entry);
      if (keys.hidden || !keys.exec) continue;
      if (auto command = CommandOfDesktopExec(*keys.exec)) return command;
    }
  }
  return std::nullopt;
}

// An argument with the field codes taken out ("%%" stays a '%'); nothing
// when the argument was a field code alone.
std::optional<std::string> WithoutFieldCodes(const std::string& argument) {
  std::string out;
  bool hadCode = false;
  for (size_t i = 0; i < argument.size(); ++i) {
    if (argument[i] != '%' || i + 1 == argument.size()) {
      out += argument[i];
      continue;
    }
    if (argument[++i] == '%') {
      out += '%';
    } else {
      hadCode = true;
    }
  }
  if (hadCode && out.empty()) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> CommandOfDesktopExec(const std::string& exec) {
  const auto arguments = SplitExecArguments(UnescapeStringValue(exec));
  if (!arguments || arguments->empty()) return std::nullopt;
  std::string command;
  for (const std::string& argument : *arguments) {
    const auto kept = WithoutFieldCodes(argument);
    if (!kept) continue;
    if (command.empty()) {
      if (kept->empty()) return std::nullopt;
      command = '"' + *kept + '"';
    } else if (kept->find_first_of(" \t\"") != std::string::npos) {
      command += " \"" + *kept + '"';
    } else {
      command += ' ' + *kept;
    }
  }
  if (command.empty()) return std::nullopt;
  return command;
}

std::optional<std::string> DesktopClassesValue(const std::vector<std::string>& path) {
  if (path.size() < 3 || !SameNameNoCase(path[0], "SOFTWARE") ||
      !SameNameNoCase(path[1], "Classes")) {
    return std::nullopt;
  }
  if (path.size() == 3 && path[2].size() > 1 && path[2].front() == '.') {
    return MimeTypeOfExtension(path[2]);
  }
  if (path.size() == 6 && SameNameNoCase(path[3], "shell") && SameNameNoCase(path[4], "open") &&
      SameNameNoCase(path[5], "command")) {
    return OpenCommandOfType(path[2]);
  }
  return std::nullopt;
}

}  // namespace registry::detail
