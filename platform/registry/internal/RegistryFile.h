#pragma once
// The text form of one registry root, readable and editable by people:
//
//   ; comment
//   @=sz:"value of the root's default value\0"
//   [Software\Varnex]
//   "Name"=sz:"text\0"                     REG_SZ, bytes escaped, size explicit
//   "Path"=expand_sz:"$HOME/x\0"           REG_EXPAND_SZ
//   "Count"=dword:0000002a                 REG_DWORD of four bytes
//   "Blob"=hex:01,ff                       REG_BINARY
//   "Other"=hex(7):61,00                   any other type or size
//
// A key line names the key's full path below the root; values follow their
// key (values before the first key line belong to the root). Parents of a
// listed key exist implicitly. Quoted text escapes `\\`, `\"`, `\0`, `\t`,
// `\n`, `\r` and `\xHH`; key names escape control bytes and `%` as `%HH`.

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/internal/RegistryKey.h"

namespace registry {

struct ParseError {
  int line = 0;  // 1-based
  std::string message;
};

// Fills `root` (expected empty) from `text`. Returns the first fault found.
std::optional<ParseError> ParseRegistryFile(std::string_view text, RegistryKey& root);

// The text of `root`; `title` names the root in the heading comment.
std::string FormatRegistryFile(const RegistryKey& root, std::string_view title);

}  // namespace registry
