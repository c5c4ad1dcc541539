// Reading the text form of a registry root.

#include <charconv>
#include <unordered_set>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/registry/internal/RegistryFile.h"
#include "platform/registry/internal/RegistryFileSyntax.h"

namespace registry {
namespace {

// Gives the value of one hex digit in either case, or -1 for any other character, which each
// caller treats as a parse error.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A cursor over one trimmed line: Eat and Quoted consume a matching prefix, and Eat leaves the
// position unchanged when the prefix does not match.
class LineParser {
 public:
  explicit LineParser(std::string_view line) : m_line(line) {}

  bool AtEnd() const { return m_pos >= m_line.size(); }
  char Peek() const { return AtEnd() ? '\0' : m_line[m_pos]; }
  bool Eat(std::string_view token) {
    if (m_line.substr(m_pos, token.size()) == token) {
      m_pos += token.size();
      return true;
    }
    return false;
  }
  std::string_view Rest() const { return m_line.substr(m_pos); }

  // A quoted, escaped text; the opening quote is at the current position.
  std::optional<std::string> Quoted(std::string& error) {
    if (!Eat("\"")) {
      error = "expected '\"'";
      return std::nullopt;
    }
    std::string out;
    while (!AtEnd()) {
      const char ch = m_line[m_pos++];
      if (ch == '"') {
        return out;
      }
      // Raw control characters are refused inside quotes and must be written as escapes, which is
      // the form the writer emits.
      if (syntax::IsControl(static_cast<unsigned char>(ch))) {
        error = "control character inside quotes";
        return std::nullopt;
      }
      if (ch != '\\') {
        out += ch;
        continue;
      }
      // A backslash as the last character of the line falls through to the missing closing quote
      // error.
      if (AtEnd()) break;
      const char esc = m_line[m_pos++];
      switch (esc) {
        case '\\':
          out += '\\';
          break;
        case '"':
          out += '"';
          break;
        case '0':
          out += '\0';
          break;
        case 't':
          out += '\t';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 'x': {
          // Each digit is bounds checked, so a line ending after \x or \x7 fails instead of
          // reading past the end; \x7f gives 7*16+15 = 127.
          const int hi = m_pos < m_line.size() ? HexDigit(m_line[m_pos]) : -1;
          const int lo = m_pos + 1 < m_line.size() ? HexDigit(m_line[m_pos + 1]) : -1;
          if (hi < 0 || lo < 0) {
            error = "\\x needs two hex digits";
            return std::nullopt;
          }
          out += static_cast<char>(hi * 16 + lo);
          m_pos += 2;
          break;
        }
        default:
          error = std::string("unknown escape \\") + esc;
          return std::nullopt;
      }
    }
    error = "missing closing '\"'";
    return std::nullopt;
  }

 private:
  std::string_view m_line;
  size_t m_pos = 0;
};

// Parses comma-separated byte pairs with no blanks: "0a,ff" gives the bytes 10 and 255, an empty
// text gives no bytes, and a trailing comma or a lone digit fails.
std::optional<std::string> ParseHexBytes(std::string_view text, std::string& error) {
  std::string out;
  if (text.empty()) {
    return out;
  }
  size_t pos = 0;
  for (;;) {
    if (pos + 2 > text.size() || HexDigit(text[pos]) < 0 || HexDigit(text[pos + 1]) < 0) {
      error = "expected two hex digits per byte";
      return std::nullopt;
    }
    out += static_cast<char>(HexDigit(text[pos]) * 16 + HexDigit(text[pos + 1]));
    pos += 2;
    if (pos == text.size()) {
      return out;
    }
    if (text[pos] != ',') {
      error = "expected ',' between bytes";
      return std::nullopt;
    }
    ++pos;
  }
}

// Splits a key line's path into names, undoing the %HH escapes.
std::optional<std::vector<std::string>> ParseKeyPath(std::string_view text, std::string& error) {
  std::vector<std::string> names;
  if (text.empty()) {
    return names;  // "[]": the root itself
  }
  std::string current;
  // Runs one step past the end so that the same branch as a backslash stores the last name; a
  // leading, doubled or trailing backslash therefore shows up as an empty name and is rejected.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\\') {
      if (current.empty()) {
        error = "empty key name in path";
        return std::nullopt;
      }
      names.push_back(std::move(current));
      current.clear();
      continue;
    }
    const char ch = text[i];
    if (syntax::IsControl(static_cast<unsigned char>(ch))) {
      error = "control character in key name";
      return std::nullopt;
    }
    // A %HH escape carries a byte that cannot appear raw, so "a%5cb" is one name holding a
    // backslash, not two names.
    if (ch == '%') {
      const int hi = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
      const int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
      if (hi < 0 || lo < 0) {
        error = "'%' in a key name needs two hex digits";
        return std::nullopt;
      }
      current += static_cast<char>(hi * 16 + lo);
      i += 2;
      continue;
    }
    current += ch;
  }
  return names;
}

// Reads "type:data" into a value.
bool ParseData(std::string_view text, RegistryValue& value, std::string& error) {
  LineParser p(text);
  if (p.Eat("sz:") || p.Eat("expand_sz:")) {
    // The two prefixes differ in their first letter, and that letter tells them apart once Eat has
    // consumed either one.
    value.type = text.front() == 's' ? REG_SZ : REG_EXPAND_SZ;
    auto data = p.Quoted(error);
    if (!data) return false;
    if (!p.AtEnd()) {
      error = "unexpected text after the closing quote";
      return false;
    }
    value.data = std::move(*data);
    return true;
  }
  if (p.Eat("dword:")) {
    const std::string_view digits = p.Rest();
    // Exactly eight digits are required: "dword:0000012c" is 300, stored as the four bytes 2c 01
    // 00 00, lowest byte first.
    if (digits.size() != 8) {
      error = "dword needs eight hex digits";
      return false;
    }
    DWORD number = 0;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) {
        error = "dword needs eight hex digits";
        return false;
      }
      number = (number << 4) | static_cast<DWORD>(d);
    }
    value.type = REG_DWORD;
    value.data.clear();
    for (int i = 0; i < 4; ++i) {
      value.data += static_cast<char>((number >> (8 * i)) & 0xff);
    }
    return true;
  }
  if (p.Eat("hex:")) {
    value.type = REG_BINARY;
  } else if (p.Eat("hex(")) {
    const std::string_view rest = p.Rest();
    const size_t close = rest.find("):");
    // close == 0 rejects "hex():". The number must fill the whole gap, so in "hex(7x):" the
    // from_chars end check fails.
    if (close == std::string_view::npos || close == 0) {
      error = "hex(TYPE): needs a decimal type";
      return false;
    }
    DWORD type = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + close, type);
    if (ec != std::errc() || end != rest.data() + close) {
      error = "hex(TYPE): needs a decimal type";
      return false;
    }
    value.type = type;
    // Skips the digits and the "):" so that Rest starts at the bytes.
    p.Eat(rest.substr(0, close + 2));
  } else {
    error = "unknown value type";
    return false;
  }
  auto bytes = ParseHexBytes(p.Rest(), error);
  if (!bytes) return false;
  value.data = std::move(*bytes);
  return true;
}

std::string_view TrimLine(std::string_view line) {
  // Stripping '\r' makes a file with CRLF line ends read the same as one with LF ends.
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
    line.remove_prefix(1);
  }
  return line;
}

}  // namespace

// Returns nullopt on success. On an error, the keys and values read before the bad line stay in
// root, and the result holds that line's number and a message.
std::optional<ParseError> ParseRegistryFile(std::string_view text, RegistryKey& root) {
  RegistryKey* current = &root;
  // A key may first be reached as the parent in another key line and still get its own line later;
  // only a second line naming the same key is an error.
  std::unordered_set<const RegistryKey*> listed;  // keys that had their own key line
  int lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = TrimLine(text.substr(start, end - start));
    start = end + 1;
    // Line numbers count from 1 and include blank and comment lines, so a reported number matches
    // the line in the file.
    ++lineNumber;
    if (line.empty() || line.front() == ';') {
      continue;
    }
    std::string error;
    if (line.front() == '[') {
      if (line.back() != ']') {
        return ParseError{lineNumber, "key line without closing ']'"};
      }
      auto path = ParseKeyPath(line.substr(1, line.size() - 2), error);
      if (!path) {
        return ParseError{lineNumber, error};
      }
      // Key paths are absolute: each key line starts again from the root and reaches or creates
      // each name in turn.
      current = &root;
      for (const auto& name : *path) {
        current = &current->AddSubkey(name);
      }
      if (!listed.insert(current).second) {
        return ParseError{lineNumber, "key listed twice"};
      }
      continue;
    }
    // Value lines before the first key line belong to the root itself, which is where the writer
    // puts the root's values.
    RegistryValue value;
    LineParser p(line);
    if (!p.Eat("@")) {
      auto name = p.Quoted(error);
      if (!name) {
        return ParseError{lineNumber, error.empty() ? "expected a value line" : error};
      }
      // The default value has the single spelling @, so a quoted empty name is refused.
      if (name->empty()) {
        return ParseError{lineNumber, "the default value is written @"};
      }
      value.name = std::move(*name);
    }
    if (!p.Eat("=")) {
      return ParseError{lineNumber, "expected '=' after the value name"};
    }
    if (!ParseData(p.Rest(), value, error)) {
      return ParseError{lineNumber, error};
    }
    if (current->FindValue(value.name) != nullptr) {
      return ParseError{lineNumber, "value set twice in one key"};
    }
    current->SetValue(value.name, value.type, std::move(value.data));
  }
  return std::nullopt;
}

}  // namespace registry
