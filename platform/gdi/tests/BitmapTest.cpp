/*
 * Tests what Bitmap::Create accepts, the colour a new bitmap starts with, how a one-bit bitmap
 * rounds colours to black or white and packs its rows, and that a 24-bit bitmap keeps each colour
 * as given.
 */
#include <gtest/gtest.h>

#include "platform/gdi/Bitmap.h"

namespace {

using gdi::Bitmap;

// Create refuses a zero or negative side, any depth other than 1 and 24, a side over kMaxSide, and
// a size whose pixel count is too large even for one bit per pixel.
TEST(Bitmap, CreateRefusesBadSizesAndFormats) {
  EXPECT_FALSE(Bitmap::Create(0, 5, 1));
  EXPECT_FALSE(Bitmap::Create(5, -1, 1));
  EXPECT_FALSE(Bitmap::Create(5, 5, 8));
  EXPECT_FALSE(Bitmap::Create(Bitmap::kMaxSide + 1, 1, 24));
  EXPECT_FALSE(Bitmap::Create(8192, 8192, 1));  // past the pixel count
  EXPECT_TRUE(Bitmap::Create(Bitmap::kMaxSide, 1, 24));
}

TEST(Bitmap, NewBitmapsAreBlack) {
  for (int bpp : {1, 24}) {
    auto bitmap = Bitmap::Create(3, 2, bpp);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Pixel(2, 1), RGB(0, 0, 0)) << bpp;
  }
}

TEST(Bitmap, MonoPixelsTakeTheNearerOfBlackAndWhite) {
  auto bitmap = Bitmap::Create(10, 1, 1);
  ASSERT_TRUE(bitmap);
  // These cases fix where the rounding switches: (128,128,128) turns white and (127,127,127)
  // black. Pure red goes black while pure green goes white, although both have the same channel
  // average of 85, so the channels do not count equally.
  const struct {
    COLORREF in;
    COLORREF out;
  } cases[] = {
      {RGB(255, 255, 255), RGB(255, 255, 255)}, {RGB(0, 0, 0), RGB(0, 0, 0)},
      {RGB(200, 200, 200), RGB(255, 255, 255)}, {RGB(60, 60, 60), RGB(0, 0, 0)},
      {RGB(255, 0, 0), RGB(0, 0, 0)},           {RGB(0, 255, 0), RGB(255, 255, 255)},
      {RGB(128, 128, 128), RGB(255, 255, 255)}, {RGB(127, 127, 127), RGB(0, 0, 0)},
  };
  int x = 0;
  for (const auto& c : cases) {
    bitmap->SetPixel(x, 0, c.in);
    EXPECT_EQ(bitmap->Pixel(x, 0), c.out) << std::hex << c.in;
    ++x;
  }
}

TEST(Bitmap, MonoRowsAreMostSignificantBitFirstWithSetBitsWhite) {
  auto bitmap = Bitmap::Create(10, 2, 1);
  ASSERT_TRUE(bitmap);
  bitmap->SetPixel(0, 1, RGB(255, 255, 255));
  bitmap->SetPixel(9, 1, RGB(255, 255, 255));
  // Ten one-bit pixels need two bytes per row.
  EXPECT_EQ(bitmap->MonoStride(), 2);
  // Pixel 0 is the top bit of byte 0 (0x80), and pixel 9 is bit 6 of byte 1 (0x40), so a set bit
  // is white.
  EXPECT_EQ(bitmap->MonoRow(1)[0], 0x80);
  EXPECT_EQ(bitmap->MonoRow(1)[1], 0x40);
  // Fill keeps the bits past the width clear.
  bitmap->Fill(RGB(255, 255, 255));
  // Byte 1 holds only pixels 8 and 9, so a white fill gives 0xC0 and leaves the six bits past the
  // width at zero.
  EXPECT_EQ(bitmap->MonoRow(0)[1], 0xC0);
}

TEST(Bitmap, RgbPixelsKeepTheirColour) {
  auto bitmap = Bitmap::Create(2, 2, 24);
  ASSERT_TRUE(bitmap);
  // The top byte is set to show that Pixel and RgbRow return only the colour.
  bitmap->SetPixel(1, 1, RGB(128, 128, 128) | 0xFF000000);
  EXPECT_EQ(bitmap->Pixel(1, 1), RGB(128, 128, 128));
  EXPECT_EQ(bitmap->RgbRow(1)[1], RGB(128, 128, 128));
}

}  // namespace
