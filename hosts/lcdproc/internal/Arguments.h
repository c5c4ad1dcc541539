#pragma once
// How a command line of the LCDproc client protocol becomes its arguments,
// and how a client's text becomes the UTF-8 the screens hold.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lcdproc {

// Arguments a line may have; a line with more is refused, as the clients'
// own server refuses it.
inline constexpr std::size_t kMaxArguments = 40;

// Splits a line (without its line end) on blanks; "…" and {…} group an
// argument and begin a new one wherever they stand; a backslash takes the
// next character as it is, except \n, \r and \t, which are those control
// characters. Nothing for an unterminated group or too many arguments.
std::optional<std::vector<std::string>> SplitArguments(std::string_view line);

// Text as the screens keep it: valid UTF-8 as it is, anything else taken as
// ISO-8859-1 (the 8-bit text older clients send).
std::string TextToUtf8(std::string_view text);

// The characters of UTF-8 text, one code point each (a byte that starts no
// valid sequence stands for itself).
std::u32string DecodeUtf8Text(std::string_view text);

// Characters back to UTF-8.
std::string EncodeUtf8(std::u32string_view text);

}  // namespace lcdproc
