#pragma once
// Word-wrapped text layout, apart from any font or surface: the text's
// characters after prefix processing, and the lines they fall into given the
// advance width of each character.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace gdi {

// One character to draw, with the underline that a mnemonic prefix asks for.
struct LaidChar {
  char32_t ch = 0;
  bool underline = false;
};

// One output line: the characters [begin, end) of the laid-out text and the
// sum of their advances. Spaces where a line was wrapped are in no line.
struct TextLine {
  std::size_t begin = 0;
  std::size_t end = 0;
  int width = 0;
};

enum class PrefixMode { kProcess, kLiteral };
enum class WrapMode { kWordBreak, kLineBreaksOnly };

// Mnemonic prefixes: "&&" shows one '&', a single '&' is dropped and
// underlines the character after it (a line break is never underlined), and
// a lone '&' at the end shows nothing. kLiteral keeps every character.
std::vector<LaidChar> ApplyPrefixes(std::u32string_view text, PrefixMode mode);

// True for the characters that end a line: CR LF counts once, a lone CR or
// lone LF also ends a line.
inline bool IsLineBreak(char32_t c) {
  return c == U'\r' || c == U'\n';
}

// Lines of `chars`, whose advance widths are `advances` (same length).
//   1. The text splits into paragraphs at each line break; a break at the very
//      end starts no further line, and empty text has no lines at all.
//   2. kWordBreak: words (runs without a space) are placed greedily while the
//      line stays within `maxWidth`; a word that does not fit starts a new line
//      and the spaces before it belong to no line. A word wider than
//      `maxWidth` is never broken: it stands alone on a line wider than the
//      limit. Spaces at the start of a paragraph stay; spaces at its end are
//      not counted.
//   3. kLineBreaksOnly: each paragraph is one line, spaces and all.
std::vector<TextLine> BreakLines(std::span<const LaidChar> chars, std::span<const int> advances,
                                 WrapMode mode, int maxWidth);

}  // namespace gdi
