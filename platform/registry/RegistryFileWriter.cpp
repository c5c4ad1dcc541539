// Writing the text form of a registry root.

#include <cstdio>

#include "platform/registry/Registry.h"
#include "platform/registry/internal/RegistryFile.h"
#include "platform/registry/internal/RegistryFileSyntax.h"

namespace registry {
namespace {

const char kHex[] = "0123456789abcdef";

// Escapes exactly what LineParser::Quoted decodes. Backslash, quote and the named controls get
// short escapes, any other byte that syntax::IsControl flags gets \xHH in lowercase, and every
// other byte is copied raw.
void AppendQuoted(std::string& out, std::string_view bytes) {
  out += '"';
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\0':
        out += "\\0";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (syntax::IsControl(c)) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void AppendKeyName(std::string& out, std::string_view name) {
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    // '%' is escaped along with controls, so a literal percent sign in a name reads back as itself
    // and does not start a %HH escape.
    if (syntax::IsControl(c) || ch == '%') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
}

void AppendHexBytes(std::string& out, std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // The bytes are separated by commas with no trailing comma, which is the form ParseHexBytes
    // requires; no bytes leave nothing after the prefix.
    if (i > 0) out += ',';
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
}

void AppendValue(std::string& out, const RegistryValue& value) {
  if (value.name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, value.name);
  }
  out += '=';
  if (value.type == REG_SZ) {
    out += "sz:";
    AppendQuoted(out, value.data);
  } else if (value.type == REG_EXPAND_SZ) {
    out += "expand_sz:";
    AppendQuoted(out, value.data);
  } else if (value.type == REG_DWORD && value.data.size() == 4) {
    DWORD number = 0;
    // Rebuilds the number lowest byte first, the reverse of ParseData: the bytes 2c 01 00 00 print
    // as dword:0000012c, which is 15 characters plus the terminator in the buffer.
    for (int i = 3; i >= 0; --i) {
      number = (number << 8) | static_cast<unsigned char>(value.data[static_cast<size_t>(i)]);
    }
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", number);
    out += text;
  } else {
    if (value.type == REG_BINARY) {
      out += "hex:";
    } else {
      out += "hex(" + std::to_string(value.type) + "):";
    }
    AppendHexBytes(out, value.data);
  }
  out += '\n';
}

void AppendKey(std::string& out, const RegistryKey& key, const std::string& path) {
  // Each key line follows a blank line. Values come before subkeys, and subkeys are written depth
  // first with their full escaped paths, because the reader treats every key line as absolute.
  out += "\n[" + path + "]\n";
  for (const auto& value : key.Values()) {
    AppendValue(out, value);
  }
  for (const auto& sub : key.Subkeys()) {
    std::string subPath = path + '\\';
    AppendKeyName(subPath, sub->Name());
    AppendKey(out, *sub, subPath);
  }
}

}  // namespace

std::string FormatRegistryFile(const RegistryKey& root, std::string_view title) {
  std::string out = "; Varnex registry: ";
  out += title;
  out += "\n; Rewritten whole by every change; edit only while no Varnex program runs.\n";
  // Root values go before the first key line, where the reader gives them to the root; the two
  // header lines start with ';' so the reader skips them.
  for (const auto& value : root.Values()) {
    AppendValue(out, value);
  }
  for (const auto& sub : root.Subkeys()) {
    std::string path;
    AppendKeyName(path, sub->Name());
    AppendKey(out, *sub, path);
  }
  return out;
}

}  // namespace registry
