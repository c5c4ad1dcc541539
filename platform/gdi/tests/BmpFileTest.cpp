// Reading BMP (and PBM) files of every kind, writing them back, and refusing
// damaged ones.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>

#include "platform/gdi/BmpFile.h"
#include "platform/gdi/PbmFile.h"
#include "testing/TestEnv.h"

namespace {

using gdi::Bitmap;
using gdi::ReadBmp;
using Bytes = std::vector<std::uint8_t>;

Bytes Fixture(const std::string& name) {
  std::ifstream in(std::string(GDI_FIXTURES) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

void ExpectSamePixels(const Bitmap& actual, const Bitmap& expected) {
  ASSERT_EQ(actual.Width(), expected.Width());
  ASSERT_EQ(actual.Height(), expected.Height());
  for (int y = 0; y < expected.Height(); ++y) {
    for (int x = 0; x < expected.Width(); ++x) {
      ASSERT_EQ(actual.Pixel(x, y), expected.Pixel(x, y)) << "at " << x << "," << y;
    }
  }
}

Bitmap MonoReference() {
  auto bitmap = Bitmap::Create(13, 3, 1);
  bitmap->Fill(RGB(255, 255, 255));
  for (auto [x, y] : {std::pair{0, 0}, {12, 0}, {6, 1}, {1, 2}, {9, 2}}) {
    bitmap->SetPixel(x, y, RGB(0, 0, 0));
  }
  return std::move(*bitmap);
}

TEST(BmpRead, ColourPictureAtEveryDepthAndHeader) {
  auto reference = Bitmap::Create(7, 3, 24);
  reference->Fill(RGB(255, 255, 255));
  reference->SetPixel(0, 0, RGB(255, 0, 0));
  reference->SetPixel(1, 0, RGB(0, 255, 0));
  reference->SetPixel(2, 0, RGB(0, 0, 255));
  reference->SetPixel(3, 1, RGB(0, 0, 0));
  reference->SetPixel(5, 1, RGB(255, 0, 255));
  reference->SetPixel(0, 2, RGB(0, 255, 255));
  reference->SetPixel(6, 2, RGB(255, 255, 0));
  for (const char* name : {"colour-24.bmp", "colour-pal.bmp", "colour-core.bmp",
                           "colour-565-v5.bmp", "colour-555-v5.bmp", "colour-32-v5.bmp"}) {
    SCOPED_TRACE(name);
    const auto result = ReadBmp(Fixture(name));
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.bitmap->BitsPerPixel(), 24);
    ExpectSamePixels(*result.bitmap, *reference);
  }
}

TEST(BmpRead, EightBitPalettesMatchTheTrueColourFile) {
  const auto reference = ReadBmp(Fixture("gradient-24.bmp"));
  ASSERT_TRUE(reference) << reference.error;
  for (const char* name : {"gradient-8.bmp", "gradient-core8.bmp"}) {
    SCOPED_TRACE(name);
    const auto result = ReadBmp(Fixture(name));
    ASSERT_TRUE(result) << result.error;
    ExpectSamePixels(*result.bitmap, *reference.bitmap);
  }
}

TEST(BmpRead, BlackAndWhiteFilesGiveOneBitBitmaps) {
  const Bitmap reference = MonoReference();
  for (const char* name : {"mono-info.bmp", "mono-core.bmp", "mono-v4.bmp"}) {
    SCOPED_TRACE(name);
    const auto result = ReadBmp(Fixture(name));
    ASSERT_TRUE(result) << result.error;
    EXPECT_TRUE(result.bitmap->IsMono());
    ExpectSamePixels(*result.bitmap, reference);
  }
}

TEST(BmpRead, ColourTableDecidesWhatABitMeans) {
  // The same picture with the table white, black and every bit inverted.
  Bytes bytes = Fixture("mono-info.bmp");
  Put32(bytes, 54, 0x00FFFFFF);
  Put32(bytes, 58, 0x00000000);
  for (std::size_t i = 62; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(~bytes[i]);
  }
  auto result = ReadBmp(bytes);
  ASSERT_TRUE(result) << result.error;
  EXPECT_TRUE(result.bitmap->IsMono());
  ExpectSamePixels(*result.bitmap, MonoReference());

  // A table of two colours other than black and white keeps its colours.
  Put32(bytes, 54, 0x000000FF);  // blue
  result = ReadBmp(bytes);
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(result.bitmap->BitsPerPixel(), 24);
  EXPECT_EQ(result.bitmap->Pixel(1, 0), RGB(0, 0, 255));
  EXPECT_EQ(result.bitmap->Pixel(0, 0), RGB(0, 0, 0));
}

TEST(BmpRead, TopDownRows) {
  Bytes bytes = Fixture("colour-24.bmp");
  const auto bottomUp = ReadBmp(bytes);
  ASSERT_TRUE(bottomUp);
  // Reverse the three rows of 24 bytes (7 × 3 padded to 24) and negate the height.
  const std::size_t stride = 24;
  Bytes flipped = bytes;
  for (std::size_t row = 0; row < 3; ++row) {
    std::copy_n(bytes.begin() + 54 + row * stride, stride,
                flipped.begin() + 54 + (2 - row) * stride);
  }
  Put32(flipped, 22, static_cast<std::uint32_t>(-3));
  const auto topDown = ReadBmp(flipped);
  ASSERT_TRUE(topDown) << topDown.error;
  ExpectSamePixels(*topDown.bitmap, *bottomUp.bitmap);
}

TEST(BmpRead, SixteenBitsWithoutMasksAreFiveFiveFive) {
  Bytes bytes = Fixture("colour-555-v5.bmp");
  const auto withMasks = ReadBmp(bytes);
  ASSERT_TRUE(withMasks);
  Put32(bytes, 30, 0);  // BI_RGB: the default masks apply
  const auto plain = ReadBmp(bytes);
  ASSERT_TRUE(plain) << plain.error;
  ExpectSamePixels(*plain.bitmap, *withMasks.bitmap);
}

TEST(BmpRead, DamagedFilesAreRefusedWithAReason) {
  const Bytes good = Fixture("colour-pal.bmp");  // 4 bits per pixel, 16 colours
  ASSERT_TRUE(ReadBmp(good));
  const struct {
    const char* name;
    std::size_t at;  // 0: no patch
    std::uint32_t value;
    std::size_t keep;  // bytes kept (0: all)
    const char* reason;
  } cases[] = {
      {"empty", 0, 0, 1, "not a BMP"},
      {"no signature", 0, 0x00004D42 ^ 0x0101, 0, "not a BMP"},
      {"unknown header", 14, 64, 0, "header size 64"},
      {"header cut short", 0, 0, 40, "runs past"},
      {"zero width", 18, 0, 0, "not valid"},
      {"negative width", 18, 0xFFFFFFF9, 0, "not valid"},
      {"zero height", 22, 0, 0, "not valid"},
      {"most negative height", 22, 0x80000000, 0, "not valid"},
      {"too wide", 18, 4097, 0, "larger than 4096"},
      {"too tall top-down", 22, static_cast<std::uint32_t>(-5000), 0, "larger than 4096"},
      {"two planes", 26, 0x00040002, 0, "planes"},
      {"3 bits", 28, 3, 0, "depth"},
      {"rle8", 30, 1, 0, "RLE"},
      {"unknown compression", 30, 9, 0, "compression 9"},
      {"bit fields at 4 bits", 30, 3, 0, "bit fields"},
      {"table past the end", 46, 16, 100, "colour table"},
      {"pixel offset inside headers", 10, 20, 0, "inside the headers"},
      {"pixel offset far away", 10, 0xFFFFFFF0, 0, "runs past the end"},
      {"pixels cut short", 0, 0, 129, "runs past the end"},
      {"huge height overflows nothing", 22, 4096, 0, "runs past the end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    if (c.at != 0 || c.value != 0) {
      if (std::string(c.name) == "no signature") {
        bytes[0] = 'X';
      } else {
        Put32(bytes, c.at, c.value);
      }
    }
    if (c.keep != 0) {
      bytes.resize(c.keep);
    }
    if (std::string(c.name) == "empty") {
      bytes.clear();
    }
    const auto result = ReadBmp(bytes);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
  }
}

TEST(BmpRead, PaletteIndexPastTheTableIsRefused) {
  Bytes bytes = Fixture("colour-pal.bmp");
  Put32(bytes, 46, 3);  // only 3 colours, but the picture uses more
  const auto result = ReadBmp(bytes);
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find("palette index"), std::string::npos) << result.error;
  // The same for the one-bit fast path.
  bytes = Fixture("mono-info.bmp");
  Put32(bytes, 46, 1);
  EXPECT_FALSE(ReadBmp(bytes));
}

TEST(BmpRead, RleFilesAreRefused) {
  const auto result = ReadBmp(Fixture("colour-rle.bmp"));
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find("RLE"), std::string::npos);
}

TEST(BmpRead, FileErrorsNameTheFile) {
  const auto missing = gdi::ReadBmpFile(testing_env::Root() / "missing.bmp");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("missing.bmp"), std::string::npos);
  const auto rle = gdi::ReadBmpFile(std::string(GDI_FIXTURES) + "/colour-rle.bmp");
  EXPECT_NE(rle.error.find("colour-rle.bmp: RLE"), std::string::npos) << rle.error;
}

TEST(BmpWrite, RoundTripsBothDepths) {
  for (int bpp : {1, 24}) {
    SCOPED_TRACE(bpp);
    auto bitmap = Bitmap::Create(13, 5, bpp);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 13; ++x) {
        bitmap->SetPixel(x, y, (x * 7 + y) % 3 == 0 ? RGB(255, 255, 255) : RGB(x * 19, y * 50, 7));
      }
    }
    const auto path = testing_env::Root() / "round.bmp";
    std::string error;
    ASSERT_TRUE(gdi::WriteBmpFile(path, *bitmap, &error)) << error;
    const auto back = gdi::ReadBmpFile(path);
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(back.bitmap->BitsPerPixel(), bpp);
    ExpectSamePixels(*back.bitmap, *bitmap);
  }
  // Another program reads what we write: the one-bit file of 13 pixels per
  // row has rows of 4 bytes and the table black, white.
  const Bytes bytes = gdi::WriteBmp(MonoReference());
  EXPECT_EQ(bytes.size(), 14u + 40u + 8u + 3u * 4u);
  EXPECT_EQ(bytes[28], 1);
  std::string error;
  EXPECT_FALSE(
      gdi::WriteBmpFile(testing_env::Root() / "no-such-dir" / "x.bmp", MonoReference(), &error));
  EXPECT_NE(error.find("x.bmp"), std::string::npos);
}

TEST(PbmRead, PlainAndRawFiles) {
  for (const char* name : {"mono-p1.pbm", "mono-p4.pbm"}) {
    SCOPED_TRACE(name);
    const auto result = gdi::ReadPbm(Fixture(name));
    ASSERT_TRUE(result) << result.error;
    ExpectSamePixels(*result.bitmap, MonoReference());
  }
  const auto str = [](const char* text) {
    return Bytes(text, text + std::char_traits<char>::length(text));
  };
  EXPECT_TRUE(gdi::ReadPbm(str("P1 # comment\n2 1\n01")));
  EXPECT_FALSE(gdi::ReadPbm(str("P1 2 1 0")));
  EXPECT_FALSE(gdi::ReadPbm(str("P4 9 2\n\x01\x02")));
  EXPECT_FALSE(gdi::ReadPbm(str("P4 99999999999 2\n")));
  EXPECT_FALSE(gdi::ReadPbm(str("P4 5000 1\n")));
  EXPECT_FALSE(gdi::ReadPbm(str("P2 1 1 1")));
}

}  // namespace
