#include "platform/registry/internal/RunEntries.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/file/AtomicFile.h"
#include "platform/file/Xdg.h"
#include "platform/registry/internal/DesktopEntry.h"

namespace registry::detail {
namespace {

constexpr std::array<std::string_view, 5> kRunKeyPath = {"SOFTWARE", "Microsoft", "Windows",
                                                         "CurrentVersion", "Run"};
constexpr std::string_view kSuffix = ".desktop";

std::filesystem::path AutostartFolder() {
  return file::ConfigHome() / "autostart";
}

bool UsableName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

// The entry file of `name`: an existing one whose name matches without
// regard to letter case, as value names do, else NAME.desktop.
std::filesystem::path EntryFile(const std::string& name, bool* exists) {
  *exists = false;
  const auto folder = AutostartFolder();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string file = entry.path().filename().string();
    if (file.size() > kSuffix.size() && file.ends_with(kSuffix) &&
        SameNameNoCase(std::string_view(file).substr(0, file.size() - kSuffix.size()), name)) {
      *exists = true;
      return entry.path();
    }
  }
  return folder / (name + std::string(kSuffix));
}

// Characters that make the desktop-entry rules quote an argument.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Characters escaped with a backslash inside a quoted argument.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

}  // namespace

bool IsRunKeyPath(const std::vector<std::string>& path) {
  if (path.size() != kRunKeyPath.size()) return false;
  for (size_t i = 0; i < path.size(); ++i) {
    if (!SameNameNoCase(path[i], kRunKeyPath[i])) return false;
  }
  return true;
}

std::string ExecValueFor(const std::string& program) {
  // Step 1: the argument, quoted when it holds a reserved character.
  std::string argument;
  if (program.empty() || program.find_first_of(kReserved) != std::string::npos) {
    argument += '"';
    for (const char c : program) {
      if (kEscapedInQuotes.find(c) != std::string_view::npos) argument += '\\';
      argument += c;
    }
    argument += '"';
  } else {
    argument = program;
  }
  // Step 2: '%' starts a field code, so a literal one is doubled.
  // Step 3: the escapes of a string value, applied last (so a backslash of
  // the quoting becomes two).
  std::string value;
  for (const char c : argument) {
    switch (c) {
      case '%':
        value += "%%";
        break;
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      default:
        value += c;
    }
  }
  return value;
}

std::optional<std::string> CommandOfExecValue(const std::string& value) {
  // Step 1: undo the escapes of a string value.
  const std::string text = UnescapeStringValue(value);
  // Step 2: the first argument, quoted or plain.
  std::string program;
  size_t i = 0;
  if (!text.empty() && text.front() == '"') {
    for (i = 1; i < text.size() && text[i] != '"'; ++i) {
      if (text[i] == '\\' && i + 1 < text.size() &&
          kEscapedInQuotes.find(text[i + 1]) != std::string_view::npos) {
        ++i;
      }
      program += text[i];
    }
    if (i == text.size()) return std::nullopt;  // no closing quote
    ++i;
  } else {
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') program += text[i++];
  }
  // Step 3: "%%" is a literal '%'.
  std::string command;
  for (size_t k = 0; k < program.size(); ++k) {
    command += program[k];
    if (program[k] == '%' && k + 1 < program.size() && program[k + 1] == '%') ++k;
  }
  const std::string_view rest = TrimBlanks(std::string_view(text).substr(i));
  if (!rest.empty()) {
    command += ' ';
    command += rest;
  }
  return command;
}

LONG QueryRunValue(const std::string& name, std::string& command) {
  if (!UsableName(name)) return ERROR_FILE_NOT_FOUND;
  bool exists = false;
  const auto file = EntryFile(name, &exists);
  std::string text;
  int error = 0;
  if (!exists || file::ReadWholeFile(file, text, error) != file::ReadResult::kRead) {
    return ERROR_FILE_NOT_FOUND;
  }
  const DesktopEntry keys = ReadDesktopEntry(text);
  if (keys.hidden || !keys.exec) return ERROR_FILE_NOT_FOUND;
  auto parsed = CommandOfExecValue(*keys.exec);
  if (!parsed) return ERROR_FILE_NOT_FOUND;
  command = std::move(*parsed);
  return ERROR_SUCCESS;
}

LONG SetRunValue(const std::string& name, const std::string& program) {
  if (!UsableName(name) || name.find_first_of("\r\n") != std::string::npos) {
    return ERROR_INVALID_PARAMETER;
  }
  bool exists = false;
  const auto file = EntryFile(name, &exists);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const std::string content =
      "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + ExecValueFor(program) + "\n";
  int error = 0;
  return file::ReplaceFileAtomically(file, content, error) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG DeleteRunValue(const std::string& name) {
  if (!UsableName(name)) return ERROR_FILE_NOT_FOUND;
  bool exists = false;
  const auto file = EntryFile(name, &exists);
  if (!exists) return ERROR_FILE_NOT_FOUND;
  std::error_code ec;
  if (!std::filesystem::remove(file, ec)) {
    return ec ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
  }
  return ERROR_SUCCESS;
}

}  // namespace registry::detail
