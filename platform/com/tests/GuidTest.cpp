/*
 * Checks GUID text handling. MakeGuid splits the braced registry form into its four fields, and
 * ParseGuid also takes lower-case hex but refuses anything off the exact braced, dashed layout.
 * FormatGuid writes upper case, so formatting and then parsing gives back the same value.
 */
#include <gtest/gtest.h>

#include "platform/com/Guid.h"

namespace com {
namespace {

constexpr GUID kSample = MakeGuid("{1B5298AA-C5DE-41BD-A6FC-361B79ACA996}");

TEST(Guid, ParsesTheRegistryFormInEitherCase) {
  EXPECT_EQ(kSample.Data1, 0x1B5298AAu);
  EXPECT_EQ(kSample.Data2, 0xC5DE);
  EXPECT_EQ(kSample.Data3, 0x41BD);
  // Data4 holds the last two groups byte by byte, in the order they appear in the text.
  EXPECT_EQ(kSample.Data4,
            (std::array<std::uint8_t, 8>{0xA6, 0xFC, 0x36, 0x1B, 0x79, 0xAC, 0xA9, 0x96}));
  EXPECT_EQ(ParseGuid("{1b5298aa-c5de-41bd-a6fc-361b79aca996}"), kSample);
}

TEST(Guid, FormatsUpperCaseAndRoundTrips) {
  EXPECT_EQ(FormatGuid(kSample), "{1B5298AA-C5DE-41BD-A6FC-361B79ACA996}");
  EXPECT_EQ(FormatGuid(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
  EXPECT_EQ(ParseGuid(FormatGuid(kSample)), kSample);
}

// Each case breaks exactly one rule of the layout, so a parser that skipped any one check would
// accept it.
TEST(Guid, RefusesEveryMalformedText) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"empty", ""},
      {"no braces", "1B5298AA-C5DE-41BD-A6FC-361B79ACA996"},
      {"missing closing brace", "{1B5298AA-C5DE-41BD-A6FC-361B79ACA996"},
      {"trailing text", "{1B5298AA-C5DE-41BD-A6FC-361B79ACA996}x"},
      {"blank inside", "{1B5298AA-C5DE-41BD-A6FC-361B79ACA99 }"},
      {"dash moved", "{1B5298A-AC5DE-41BD-A6FC-361B79ACA996}"},
      {"no dashes", "{1B5298AAXC5DEX41BDXA6FCX361B79ACA996}"},
      {"non-hex digit", "{1B5298AG-C5DE-41BD-A6FC-361B79ACA996}"},
      {"sign in group", "{+B5298AA-C5DE-41BD-A6FC-361B79ACA996}"},
      {"one digit short", "{1B5298AA-C5DE-41BD-A6FC-361B79ACA99}"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ParseGuid(c.text).has_value()) << c.name;
  }
}

}  // namespace
}  // namespace com
