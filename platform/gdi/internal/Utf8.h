#pragma once
// Narrow strings inside the suite are UTF-8 (the system code page on Linux).
// Text drawing works on code points; this turns one into the other.

#include <string>
#include <string_view>

namespace gdi {

// The replacement character that stands for each byte that does not start a
// well-formed UTF-8 sequence (overlong forms, surrogates and values past
// U+10FFFF included), so that bad input shows as a visible mark and never
// swallows the characters after it.
inline constexpr char32_t kReplacementChar = 0xFFFD;

std::u32string DecodeUtf8(std::string_view text);

}  // namespace gdi
