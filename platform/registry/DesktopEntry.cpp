/*
 * Reads the Desktop Entry keys the registry code needs and decodes their values. ReadDesktopEntry
 * picks keys out of the "[Desktop Entry]" group, UnescapeStringValue undoes backslash escapes, and
 * SplitExecArguments splits an Exec value into arguments while handling double quotes.
 */
#include "platform/registry/internal/DesktopEntry.h"

#include <cctype>

namespace registry::detail {

// Lengths must match, and then each byte is compared after std::tolower.
bool SameNameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // A trailing '\r' is also cut, so lines split on '\n' from a CRLF text lose their carriage
  // return.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

namespace {

// Characters escaped with a backslash inside a quoted argument.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

}  // namespace

DesktopEntry ReadDesktopEntry(std::string_view text) {
  DesktopEntry keys;
  bool inGroup = false;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    const std::string_view line = TrimBlanks(text.substr(0, eol));
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Only an exact "[Desktop Entry]" line opens the group, and any other header closes it.
      inGroup = line == "[Desktop Entry]";
      continue;
    }
    const size_t equals = line.find('=');
    if (!inGroup || equals == std::string_view::npos) continue;
    const std::string_view key = TrimBlanks(line.substr(0, equals));
    const std::string_view value = TrimBlanks(line.substr(equals + 1));
    // The first Exec wins; for every other key a later line overwrites an earlier one.
    if (key == "Exec" && !keys.exec) {
      // Exec is stored still escaped, and callers unescape it before splitting.
      keys.exec = std::string(value);
    } else if (key == "Hidden") {
      keys.hidden = value == "true";
    } else if (key == "TryExec") {
      keys.tryExec = UnescapeStringValue(value);
    } else if (key == "MimeType") {
      keys.mimeTypes = value;
    } else if (key == "Name") {
      keys.name = UnescapeStringValue(value);
    } else if (key == "Icon") {
      keys.icon = UnescapeStringValue(value);
    }
  }
  return keys;
}

std::string UnescapeStringValue(std::string_view value) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      text += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's':
        text += ' ';
        break;
      case 'n':
        text += '\n';
        break;
      case 't':
        text += '\t';
        break;
      case 'r':
        text += '\r';
        break;
      case '\\':
        text += '\\';
        break;
      // An unknown escape keeps both characters, so "\q" stays "\q"; a lone trailing backslash is
      // kept as well.
      default:
        text += '\\';
        text += value[i];
    }
  }
  return text;
}

std::optional<std::vector<std::string>> SplitExecArguments(std::string_view text) {
  std::vector<std::string> arguments;
  size_t i = 0;
  while (true) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size()) break;
    std::string argument;
    // Quotes count only at the start of an argument, and text right after a closing quote starts a
    // new one: "a"b gives a and b.
    if (text[i] == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        // Inside quotes a backslash is dropped only before " ` $ or \; before anything else it
        // stays, so "a\b" gives a\b.
        if (text[i] == '\\' && i + 1 < text.size() &&
            kEscapedInQuotes.find(text[i + 1]) != std::string_view::npos) {
          ++i;
        }
        argument += text[i];
      }
      // An unterminated quote makes the whole value unusable.
      if (i == text.size()) return std::nullopt;  // no closing quote
      ++i;
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t') argument += text[i++];
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace registry::detail
