// Command lines split as the LCDproc clients write them, and their text
// taken as UTF-8 or ISO-8859-1.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/lcdproc/internal/Arguments.h"

namespace {

using lcdproc::SplitArguments;
using Words = std::vector<std::string>;

// Each case carries its name into the failure message. nullopt is expected for a quote or brace
// left open. A quote inside a word splits it into three, and escapes work both inside and outside
// groups.
TEST(SplitArguments, Cases) {
  struct Case {
    const char* name;
    std::string line;
    std::optional<Words> expected;
  };
  const Case cases[] = {
      {"plain words", "widget_set s w 1 2 hi", Words{"widget_set", "s", "w", "1", "2", "hi"}},
      {"runs of blanks", "  a \t b  ", Words{"a", "b"}},
      {"quoted", R"(a "b c" d)", Words{"a", "b c", "d"}},
      {"braced", "a {b c} d", Words{"a", "b c", "d"}},
      {"empty group", R"(menu_goto "")", Words{"menu_goto", ""}},
      {"quote splits a word", R"(a"b c"d)", Words{"a", "b c", "d"}},
      {"escaped quote", R"("quo\"te")", Words{"quo\"te"}},
      {"escaped brace", R"({a\}b})", Words{"a}b"}},
      {"control escapes", R"("a\tb\nc\rd")", Words{"a\tb\nc\rd"}},
      {"escape outside a group", R"(a\nb)", Words{"a\nb"}},
      {"brace inside quotes", R"("{x}")", Words{"{x}"}},
      {"unterminated quote", R"(a "b)", std::nullopt},
      {"unterminated brace", "a {b", std::nullopt},
      {"nothing", "", Words{}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitArguments(c.line), c.expected) << c.name;

  // Forty "x " pairs give 40 words despite the trailing blank; one more word makes 41, which
  // SplitArguments refuses.
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "x ";
  EXPECT_EQ(SplitArguments(forty)->size(), 40u);
  EXPECT_FALSE(SplitArguments(forty + "y")) << "41 arguments";
}

// Valid UTF-8 passes through unchanged. Any other byte is taken as ISO-8859-1 and becomes two
// UTF-8 bytes. A cut sequence and an encoded surrogate count as invalid, so their three-byte and
// two-byte inputs are converted byte by byte.
TEST(TextToUtf8, ValidUtf8StaysAndOtherBytesAreLatin1) {
  EXPECT_EQ(lcdproc::TextToUtf8("Gr\xC3\xBC\xC3\x9F"
                                "e"),
            "Gr\xC3\xBC\xC3\x9F"
            "e");
  EXPECT_EQ(lcdproc::TextToUtf8("Gr\xFC\xDF"
                                "e"),
            "Gr\xC3\xBC\xC3\x9F"
            "e");
  EXPECT_EQ(lcdproc::TextToUtf8("\xE2\x82"), "\xC3\xA2\xC2\x82") << "a cut sequence";
  EXPECT_EQ(lcdproc::TextToUtf8("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xC2\x80") << "a surrogate";
  // DecodeUtf8Text returns code points as a char32_t string.
  EXPECT_EQ(lcdproc::DecodeUtf8Text("a\xE2\x82\xAC"), U"a\u20AC");
}

}  // namespace
