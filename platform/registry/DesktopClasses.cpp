#include "platform/registry/internal/DesktopClasses.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/registry/internal/DesktopEntry.h"
#include "platform/registry/internal/DesktopFolders.h"
#include "platform/registry/internal/MimeDefaults.h"
#include "platform/shell/internal/CommandLine.h"

namespace registry::detail {
namespace {

namespace fs = std::filesystem;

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

// The command of the default application of `type`.
std::optional<std::string> OpenCommandOfType(const std::string& type) {
  const auto app = DefaultApplicationOf(type);
  if (!app) return std::nullopt;
  return CommandOfDesktopExec(*app->entry.exec, app->entry, app->file.string());
}

// Arguments in the platform's command-line form. The first is never opened
// with a quote: a command that starts with one is read as a quoted program
// alone, and the rest of the command line would be lost; so a program name
// that needs quoting is quoted from its second character on.
void AppendArgument(std::string& command, const std::string& argument) {
  const std::string quoted = shell::QuoteArgument(argument);
  if (command.empty()) {
    const char first = argument.empty() ? '"' : argument.front();
    if (quoted.front() == '"' &&
        std::string_view(" \t\"\\").find(first) == std::string_view::npos) {
      command = first + shell::QuoteArgument(std::string_view(argument).substr(1));
    } else {
      command = quoted;
    }
    return;
  }
  command += ' ';
  command += quoted;
}

}  // namespace

std::optional<std::string> CommandOfDesktopExec(const std::string& exec, const DesktopEntry& keys,
                                                const std::string& desktopFile) {
  const auto arguments = SplitExecArguments(UnescapeStringValue(exec));
  // The program is named plainly: no field code stands for it.
  if (!arguments || arguments->empty() || arguments->front().empty() ||
      arguments->front().find('%') != std::string::npos) {
    return std::nullopt;
  }
  std::string command;
  for (const std::string& argument : *arguments) {
    // The field codes: the files go where they stand ("%1"); %i, %c and %k
    // name the application; the deprecated and unknown ones stand for
    // nothing.
    if (argument == "%i") {
      if (!keys.icon.empty()) {
        AppendArgument(command, "--icon");
        AppendArgument(command, keys.icon);
      }
      continue;
    }
    std::string expanded;
    bool onlyCodes = !argument.empty();
    for (size_t i = 0; i < argument.size(); ++i) {
      if (argument[i] != '%' || i + 1 == argument.size()) {
        expanded += argument[i];
        onlyCodes = false;
        continue;
      }
      switch (argument[++i]) {
        case '%':
          expanded += '%';
          onlyCodes = false;
          break;
        case 'f':
        case 'F':
        case 'u':
        case 'U':
          expanded += "%1";
          onlyCodes = false;
          break;
        case 'c':
          expanded += keys.name;
          break;
        case 'k':
          expanded += desktopFile;
          break;
        default:
          break;
      }
    }
    if (expanded.empty() && onlyCodes) continue;
    if (command.empty() && expanded.empty()) return std::nullopt;
    AppendArgument(command, expanded);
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
