/*
 * Tests variant type changes between 16-bit, 32-bit and boolean numbers, including range checks,
 * by-reference reads and refused text conversions, together with string copies and the handling of
 * unknown type codes.
 */
#include <gtest/gtest.h>

#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"

namespace com {
namespace {

TEST(Variant, ChangesBetweenTheSupportedTypes) {
  SHORT shortRef = -7;
  const struct {
    const char* name;
    Variant source;
    VARTYPE to;
    HRESULT hr;
    LONG value;  // compared as a number for I2, I4 and BOOL
  } cases[] = {
      {"I2 to I4", Variant(SHORT{-5}), VT_I4, S_OK, -5},
      {"I4 to I2 in range", Variant(LONG{32767}), VT_I2, S_OK, 32767},
      {"I4 to I2 too large", Variant(LONG{32768}), VT_I2, DISP_E_OVERFLOW, 0},
      {"I4 to I2 too small", Variant(LONG{-32769}), VT_I2, DISP_E_OVERFLOW, 0},
      {"nonzero to BOOL is true", Variant(LONG{2}), VT_BOOL, S_OK, VARIANT_TRUE},
      {"BOOL to I4", Variant(VARIANT_TRUE), VT_I4, S_OK, -1},
      {"empty to I2", Variant(), VT_I2, S_OK, 0},
      {"by reference is read through", Variant(&shortRef), VT_I4, S_OK, -7},
      {"text to number is refused", Variant(std::string_view("12")), VT_I4, DISP_E_TYPEMISMATCH, 0},
      {"number to text is refused", Variant(LONG{12}), VT_BSTR, DISP_E_TYPEMISMATCH, 0},
  };
  for (const auto& c : cases) {
    Variant out;
    const HRESULT hr = VariantChangeType(out.Put(), &c.source.Get(), 0, c.to);
    EXPECT_EQ(hr, c.hr) << c.name;
    // A failed change must leave the output variant empty.
    if (hr != S_OK) {
      EXPECT_EQ(out.Type(), VT_EMPTY) << c.name;
      continue;
    }
    ASSERT_EQ(out.Type(), c.to) << c.name;
    // Takes the field that matches the target type; for BOOL that is boolVal, compared as a number
    // with VARIANT_TRUE.
    const LONG got = c.to == VT_I2   ? out.Get().iVal
                     : c.to == VT_I4 ? out.Get().lVal
                                     : out.Get().boolVal;
    EXPECT_EQ(got, c.value) << c.name;
  }
}

TEST(Variant, CopiesOwnTheirStringAndEmptyBecomesEmptyText) {
  Variant text(std::string_view("Lcd"));
  // The copy itself is under test.
  Variant copy(text);  // NOLINT(performance-unnecessary-copy-initialization)
  // The copy holds its own string, not the source's pointer.
  EXPECT_NE(copy.Get().bstrVal, text.Get().bstrVal);
  EXPECT_EQ(Utf8FromBstr(copy.Get().bstrVal), "Lcd");

  Variant empty;
  Variant asText;
  // An empty variant changed to text gives a string of length zero rather than a null pointer.
  ASSERT_EQ(VariantChangeType(asText.Put(), &empty.Get(), 0, VT_BSTR), S_OK);
  ASSERT_NE(asText.Get().bstrVal, nullptr);
  EXPECT_EQ(SysStringLen(asText.Get().bstrVal), 0u);
}

TEST(Variant, RefusesUnknownTypeCodes) {
  VARIANT odd;
  VariantInit(&odd);
  // A type code the runtime does not know is refused by both clear and change.
  odd.vt = 0x99;
  EXPECT_EQ(VariantClear(&odd), DISP_E_BADVARTYPE);
  Variant out;
  EXPECT_EQ(VariantChangeType(out.Put(), &odd, 0, VT_I4), DISP_E_BADVARTYPE);
  odd.vt = VT_BYREF | VT_I2;
  odd.byref = nullptr;
  // A by-reference variant with a null pointer is refused as a type mismatch and is never read
  // through.
  EXPECT_EQ(VariantChangeType(out.Put(), &odd, 0, VT_I2), DISP_E_TYPEMISMATCH)
      << "a null reference is never read";
}

}  // namespace
}  // namespace com
