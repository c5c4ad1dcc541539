#pragma once
// Internal to the registry file's reader and writer: the bytes that are
// escaped in key names and quoted text, and refused unescaped.

namespace registry::syntax {

inline bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7f;
}

}  // namespace registry::syntax
