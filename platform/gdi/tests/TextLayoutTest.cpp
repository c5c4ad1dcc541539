// Prefix processing, UTF-8 decoding and word wrapping, with made-up advance
// widths so that every break is easy to follow: letters 10, spaces 5.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/internal/TextLayout.h"
#include "platform/gdi/internal/Utf8.h"

namespace gdi {
namespace {

// Each ch is cut to a single char, so the cases stick to ASCII.
std::string Shown(const std::vector<LaidChar>& chars) {
  std::string s;
  for (const LaidChar& c : chars) {
    s += static_cast<char>(c.ch);
    if (c.underline) s += '_';
  }
  return s;
}

// With kProcess a pair "&&" shows one '&', and a single '&' vanishes and underlines the next
// character. "&&&x" therefore gives "&" then an underlined x. A trailing '&', or one before a line
// break, vanishes and underlines nothing. kLiteral keeps every '&'.
TEST(Prefixes, DoubledShowsOneSingleUnderlinesNext) {
  struct Case {
    const char* name;
    std::u32string text;
    PrefixMode mode;
    std::string shown;  // a '_' follows each underlined character
  };
  const std::vector<Case> cases = {
      {"doubled", U"a&&b", PrefixMode::kProcess, "a&b"},
      {"mnemonic", U"&File", PrefixMode::kProcess, "F_ile"},
      {"lone at end", U"x&", PrefixMode::kProcess, "x"},
      {"doubled then mnemonic", U"&&&x", PrefixMode::kProcess, "&x_"},
      {"before a line break", U"a&\r\nb", PrefixMode::kProcess, "a\r\nb"},
      {"every doubled", U"R&&&&B", PrefixMode::kProcess, "R&&B"},
      {"literal", U"a&&b&c", PrefixMode::kLiteral, "a&&b&c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(ApplyPrefixes(c.text, c.mode)), c.shown) << c.name;
  }
}

// Each byte that cannot start or continue a valid sequence becomes its own U+FFFD. So an overlong
// two-byte form gives two, an encoded surrogate three, and a value past U+10FFFF four.
TEST(Utf8, DecodesScalarValuesAndReplacesEachBadByte) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
  };
  const std::vector<Case> cases = {
      {"ascii", "Ab1", U"Ab1"},
      {"two bytes", "\xC3\xA9", U"\u00E9"},
      {"three bytes", "\xE2\x82\xAC", U"\u20AC"},
      {"four bytes", "\xF0\x9F\x8E\xB5", U"\U0001F3B5"},
      {"stray continuation", "a\x80z", U"a\uFFFDz"},
      {"bad lead", "\xFFz", U"\uFFFDz"},
      {"cut short", "a\xE2\x82", U"a\uFFFD\uFFFD"},
      {"overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"latin-1 byte then ascii", "caf\xE9!", U"caf\uFFFD!"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.expected) << c.name;
}

struct WrapCase {
  const char* name;
  std::u32string text;
  WrapMode mode;
  int maxWidth;
  // lines and widths run in parallel, one entry per expected line.
  std::vector<std::u32string> lines;  // the characters of each line
  std::vector<int> widths;
};

// A space advances 5 and every other character, CR and LF included, advances 10.
std::vector<int> Advances(const std::vector<LaidChar>& chars) {
  std::vector<int> out;
  out.reserve(chars.size());
  for (const LaidChar& c : chars) out.push_back(c.ch == U' ' ? 5 : 10);
  return out;
}

// Words 30 wide, spaces 5: "one two" is 30 + 5 + 30 = 65, so it fits exactly at 65 but not at 64.
// Line widths leave out spaces at a wrap, trailing spaces and break characters. A word wider than
// maxWidth keeps a line of its own, unbroken.
TEST(BreakLines, WrapsBetweenWordsAndAtLineBreaks) {
  const WrapMode w = WrapMode::kWordBreak;
  const std::vector<WrapCase> cases = {
      {"empty text has no line", U"", w, 100, {}, {}},
      {"fits on one line", U"one two three", w, 200, {U"one two three"}, {120}},
      {"exact fit", U"one two three", w, 65, {U"one two", U"three"}, {65, 50}},
      {"one pixel short", U"one two three", w, 64, {U"one", U"two", U"three"}, {30, 30, 50}},
      {"long word stays whole", U"abcdefghij", w, 30, {U"abcdefghij"}, {100}},
      {"long word between short", U"ab abcdef cd", w, 30, {U"ab", U"abcdef", U"cd"}, {20, 60, 20}},
      {"spaces at a wrap vanish", U"ab   cd", w, 25, {U"ab", U"cd"}, {20, 20}},
      {"leading spaces stay", U"  ab", w, 100, {U"  ab"}, {30}},
      {"trailing spaces do not count", U"ab  ", w, 100, {U"ab"}, {20}},
      {"CR LF", U"ab\r\ncd", w, 100, {U"ab", U"cd"}, {20, 20}},
      {"lone LF and lone CR", U"a\nb\rc", w, 100, {U"a", U"b", U"c"}, {10, 10, 10}},
      {"LF CR is two breaks", U"a\n\rb", w, 100, {U"a", U"", U"b"}, {10, 0, 10}},
      {"break at the end adds no line", U"ab\r\n", w, 100, {U"ab"}, {20}},
      {"empty paragraphs count", U"\r\n\r\n", w, 100, {U"", U""}, {0, 0}},
      {"zero width puts each word alone", U"a b", w, 0, {U"a", U"b"}, {10, 10}},
      {"no wrapping keeps spaces", U"ab cd ", WrapMode::kLineBreaksOnly, 10, {U"ab cd "}, {50}},
  };
  for (const WrapCase& c : cases) {
    // kLiteral leaves the text unchanged, so indices into chars match the text one to one.
    const std::vector<LaidChar> chars = ApplyPrefixes(c.text, PrefixMode::kLiteral);
    const std::vector<int> advances = Advances(chars);
    // Each TextLine holds a half-open range [begin, end) into chars together with its measured
    // width.
    const std::vector<TextLine> lines = BreakLines(chars, advances, c.mode, c.maxWidth);
    // ASSERT stops the case before c.lines and c.widths are indexed with a mismatched count.
    ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::u32string text;
      for (std::size_t k = lines[i].begin; k < lines[i].end; ++k) text += chars[k].ch;
      EXPECT_EQ(text, c.lines[i]) << c.name << " line " << i;
      EXPECT_EQ(lines[i].width, c.widths[i]) << c.name << " line " << i;
    }
  }
}

}  // namespace
}  // namespace gdi
