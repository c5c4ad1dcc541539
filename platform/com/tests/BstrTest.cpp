/*
 * Checks the string helpers from Bstr.h. A null string stays apart from an empty one, and lengths
 * count embedded zeros while the buffer stays terminated after them. UTF-8 and UTF-16 convert both
 * ways, including characters that need a surrogate pair. Invalid input in either direction becomes
 * replacement characters instead of failing the conversion.
 */
#include <gtest/gtest.h>

#include "platform/com/Bstr.h"

namespace com {
namespace {

TEST(Bstr, KeepsNullApartFromEmpty) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  Bstr empty = Bstr::Adopt(SysAllocString(u""));
  ASSERT_FALSE(empty.IsNull());
  EXPECT_EQ(empty.Length(), 0u);
  EXPECT_EQ(empty.Get()[0], u'\0');
  Bstr fromNarrow("");
  EXPECT_FALSE(fromNarrow.IsNull())
      << "an empty narrow string becomes an empty, not a null, string";
  // A null string measures 0 and converts to empty text, so callers need no null check before
  // measuring or converting.
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(Utf8FromBstr(nullptr), "");
}

TEST(Bstr, LengthCountsEmbeddedZerosAndIsTerminated) {
  const char16_t text[] = {u'a', u'\0', u'b'};
  Bstr s = Bstr::Adopt(SysAllocStringLen(text, 3));
  EXPECT_EQ(s.Length(), 3u);
  // The byte length is twice the unit count: 3 units give 6 bytes.
  EXPECT_EQ(SysStringByteLen(s.Get()), 6u);
  EXPECT_EQ(s.Get()[3], u'\0');
  // With a null source the buffer of 4 units is still allocated, and the test expects those units
  // to be zeros.
  Bstr zeros = Bstr::Adopt(SysAllocStringLen(nullptr, 4));
  EXPECT_EQ(std::u16string_view(zeros.Get(), 4), std::u16string_view(u"\0\0\0\0", 4));
}

TEST(Bstr, ConvertsUtf8BothWays) {
  const struct {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"ascii", "OrvaneX", u"OrvaneX"},
      {"umlauts", "Ereignisschnittstelle für", u"Ereignisschnittstelle f\u00FCr"},
      {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
      {"outside the BMP as a surrogate pair", "\xF0\x9F\x8E\xB5", u"\U0001F3B5"},
  };
  // Each case must convert to UTF-16 directly and also survive the trip into a Bstr and back to
  // UTF-8 unchanged.
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16) << c.name;
    Bstr s(c.utf8);
    EXPECT_EQ(s.Utf8(), c.utf8) << c.name;
  }
}

TEST(Bstr, ReplacesInvalidTextInsteadOfFailing) {
  const struct {
    const char* name;
    std::string utf8;
    std::u16string expected;
  } cases[] = {
      {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
      {"truncated sequence keeps the next letter", "\xE2\x82z", u"\uFFFDz"},
      {"overlong encoding", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"lead byte at the end", "ok\xF0", u"ok\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.expected) << c.name;
  }
  // A lone high surrogate before a letter and a lone low surrogate at the end each become the same
  // three-byte replacement sequence.
  const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00};
  EXPECT_EQ(Utf8FromUtf16(std::u16string_view(lone, 4)), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}

}  // namespace
}  // namespace com
