// Reading BMP (and PBM) files of every kind, writing them back, and refusing
// damaged ones.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>

#include "platform/gdi/BmpFile.h"
#include "platform/gdi/internal/PbmFile.h"
#include "testing/TestEnv.h"

namespace {

using gdi::Bitmap;
using gdi::ReadBmp;
using Bytes = std::vector<std::uint8_t>;

// Reads a fixture from the GDI_FIXTURES directory as raw bytes. A file that cannot be opened gives
// no bytes, so the reader's error, not a crash, shows the problem.
Bytes Fixture(const std::string& name) {
  std::ifstream in(std::string(GDI_FIXTURES) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian, like every BMP header field: 0x12345678 becomes the bytes 78 56 34 12.
void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

// One colour table entry: blue, green, red, 0.
void PutColour(Bytes& bytes, std::size_t at, COLORREF colour) {
  bytes[at] = GetBValue(colour);
  bytes[at + 1] = GetGValue(colour);
  bytes[at + 2] = GetRValue(colour);
  bytes[at + 3] = 0;
}

// The ASSERTs return from this helper alone, so the loops stop at the first wrong pixel and do not
// flood the log.
void ExpectSamePixels(const Bitmap& actual, const Bitmap& expected) {
  ASSERT_EQ(actual.Width(), expected.Width());
  ASSERT_EQ(actual.Height(), expected.Height());
  for (int y = 0; y < expected.Height(); ++y) {
    for (int x = 0; x < expected.Width(); ++x) {
      ASSERT_EQ(actual.Pixel(x, y), expected.Pixel(x, y)) << "at " << x << "," << y;
    }
  }
}

// The picture is 13 pixels wide, so each one-bit row spills into a second byte and needs padding.
// The black pixels include both ends of row 0, so a mistake in the bit order or the row padding
// shows up.
Bitmap MonoReference() {
  auto bitmap = Bitmap::Create(13, 3, 1);
  bitmap->Fill(RGB(255, 255, 255));
  for (auto [x, y] : {std::pair{0, 0}, {12, 0}, {6, 1}, {1, 2}, {9, 2}}) {
    bitmap->SetPixel(x, y, RGB(0, 0, 0));
  }
  return std::move(*bitmap);
}

// Each fixture stores the same 7 × 3 picture with a different header or depth (24-bit, palette,
// core header, 16-bit masks, 32-bit). Every one must be read as a 24-bit bitmap.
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

// The 8-bit palette files, with an info header or a core header, must give the same pixels as the
// true-colour file.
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

// Files that hold only black and white stay one-bit, whatever their header kind.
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
  // The mono fixture's bits (set = white in the file) under other tables.
  const COLORREF black = RGB(0, 0, 0);
  const COLORREF white = RGB(255, 255, 255);
  const COLORREF blue = RGB(0, 0, 255);
  const struct {
    const char* name;
    COLORREF entry0, entry1;
    bool invertBits;
    int bitsPerPixel;
    COLORREF clear, set;  // the colours of the reference's black and white pixels
  } cases[] = {
      {"black, white", black, white, false, 1, black, white},
      {"white, black, every bit inverted", white, black, true, 1, black, white},
      {"blue, white keeps its colours", blue, white, false, 24, blue, white},
      {"two blacks: every pixel black", black, black, false, 1, black, black},
      {"two whites: every pixel white", white, white, false, 1, white, white},
  };
  const Bitmap reference = MonoReference();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The two table entries start at offset 54, after the 14-byte file header and the 40-byte info
    // header. The pixel bits start at 62, after the table's 8 bytes.
    Bytes bytes = Fixture("mono-info.bmp");
    PutColour(bytes, 54, c.entry0);
    PutColour(bytes, 58, c.entry1);
    // Swapping the entries and inverting every bit must give the same picture, so the reader maps
    // each bit through the table and does not assume that a set bit is white.
    if (c.invertBits) {
      for (std::size_t i = 62; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(~bytes[i]);
      }
    }
    const auto result = ReadBmp(bytes);
    ASSERT_TRUE(result) << result.error;
    // A table holding a colour other than black or white needs a 24-bit bitmap. Tables holding
    // only black and white stay one-bit, even when both entries are the same colour.
    EXPECT_EQ(result.bitmap->BitsPerPixel(), c.bitsPerPixel);
    for (int y = 0; y < reference.Height(); ++y) {
      for (int x = 0; x < reference.Width(); ++x) {
        ASSERT_EQ(result.bitmap->Pixel(x, y), reference.IsBlack(x, y) ? c.clear : c.set)
            << "at " << x << "," << y;
      }
    }
  }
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
  // Offset 22 is the info header's height. A negative height marks rows stored top row first.
  Put32(flipped, 22, static_cast<std::uint32_t>(-3));
  const auto topDown = ReadBmp(flipped);
  ASSERT_TRUE(topDown) << topDown.error;
  ExpectSamePixels(*topDown.bitmap, *bottomUp.bitmap);
}

TEST(BmpRead, SixteenBitsWithoutMasksAreFiveFiveFive) {
  // Offset 30 is the compression field. Setting it to zero drops the explicit masks, and the
  // default masks must give the same pixels.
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
      {"rle8 at 4 bits", 30, 1, 0, "RLE8 with 4 bits"},
      {"unknown compression", 30, 9, 0, "compression 9"},
      {"bit fields at 4 bits", 30, 3, 0, "bit fields"},
      {"table past the end", 46, 16, 100, "colour table"},
      {"pixel offset inside headers", 10, 20, 0, "inside the headers"},
      {"pixel offset far away", 10, 0xFFFFFFF0, 0, "runs past the end"},
      {"pixels cut short", 0, 0, 129, "runs past the end"},
      {"huge height overflows nothing", 22, 4096, 0, "runs past the end"},
  };
  // Offsets patched: 10 pixel offset, 14 header size, 18 width, 22 height, 26 planes (with the bit
  // count at 28), 30 compression, 46 colours used.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    // The "no signature" case has a value only so that it enters this branch. It then spoils the
    // 'B' at byte 0 instead of writing a field.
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
    // The "empty" case keeps one byte so that it passes the resize test, then drops even that.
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
  // A one-entry table leaves every set bit pointing past the table, and the one-bit path must
  // refuse that too.
  Put32(bytes, 46, 1);
  EXPECT_FALSE(ReadBmp(bytes));
}

// A bottom-up BMP with an info header, the colour table `palette` and the
// pixel data `pixels` as they are.
Bytes MakeBmp(int width, int height, int bitsPerPixel, std::uint32_t compression,
              const std::vector<COLORREF>& palette, const Bytes& pixels) {
  // The pixels start after the headers and 4 bytes per table entry; five colours give 14 + 40 + 20
  // = 74.
  const std::size_t offset = 14 + 40 + 4 * palette.size();
  Bytes bytes(offset, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put32(bytes, 2, static_cast<std::uint32_t>(offset + pixels.size()));
  Put32(bytes, 10, static_cast<std::uint32_t>(offset));
  Put32(bytes, 14, 40);
  Put32(bytes, 18, static_cast<std::uint32_t>(width));
  Put32(bytes, 22, static_cast<std::uint32_t>(height));
  // Offset 26 holds the plane count in its low 16 bits and the bit count in its high 16 bits, so
  // one write sets both.
  Put32(bytes, 26, 1 | (static_cast<std::uint32_t>(bitsPerPixel) << 16));
  Put32(bytes, 30, compression);
  Put32(bytes, 34, static_cast<std::uint32_t>(pixels.size()));
  // The colours-used field tells the reader how many table entries follow.
  Put32(bytes, 46, static_cast<std::uint32_t>(palette.size()));
  for (std::size_t i = 0; i < palette.size(); ++i) {
    PutColour(bytes, 54 + 4 * i, palette[i]);
  }
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  return bytes;
}

TEST(BmpRead, RunLengthEncodedFiles) {
  // ImageMagick's RLE8 file of the colour picture.
  const auto fixture = ReadBmp(Fixture("colour-rle.bmp"));
  ASSERT_TRUE(fixture) << fixture.error;
  ExpectSamePixels(*fixture.bitmap, *ReadBmp(Fixture("colour-24.bmp")).bitmap);

  // Five colours; a picture given as one digit (its table index) per pixel,
  // top row first. Rows in the data run bottom-up.
  const std::vector<COLORREF> palette = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 0, 0),
                                         RGB(0, 255, 0), RGB(0, 0, 255)};
  // Tracing the first case, bottom row first: "3, 1" gives 111, "1, 2" gives 2, and "0, 0" ends
  // the line. On the next row "0, 3" is an absolute run 2 3 4 followed by one padding byte, "4, 0"
  // is clipped to one pixel, and "0, 1" ends the picture.
  constexpr std::uint32_t kRle8 = 1, kRle4 = 2;
  const struct {
    const char* name;
    std::uint32_t compression;
    Bytes data;
    std::vector<std::string> picture;
  } cases[] = {
      {"rle8 runs and an odd absolute run with its padding",
       kRle8,
       {3, 1, 1, 2, 0, 0, 0, 3, 2, 3, 4, 0, 4, 0, 0, 1},
       {"2340", "1112"}},
      {"rle4 runs alternate their two nibbles",
       kRle4,
       {5, 0x12, 0, 0, 0, 3, 0x34, 0x20, 0, 1},
       {"34200", "12121"}},
      {"delta skips pixels right and up; they keep entry 0",
       kRle8,
       {1, 2, 0, 2, 2, 1, 1, 3, 0, 1},
       {"0003", "2000"}},
      {"end of line before the row is full", kRle8, {1, 4, 0, 0, 2, 3, 0, 1}, {"3300", "4000"}},
      {"runs past the right edge are clipped, not carried over",
       kRle8,
       {200, 2, 0, 0, 0, 5, 1, 2, 3, 4, 1, 0, 0, 1},
       {"1234", "2222"}},
      {"a delta past the top ends the picture without an end code",
       kRle8,
       {2, 3, 0, 2, 0, 9, 7, 4},
       {"0000", "3300"}},
      {"an early end of picture leaves the rest at entry 0",
       kRle4,
       {2, 0x44, 0, 1, 9, 0x11},
       {"0000", "4400"}},
  };
  // Each picture is written top row first, one digit per pixel, and its width and height come from
  // the strings.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int width = static_cast<int>(c.picture[0].size());
    const int height = static_cast<int>(c.picture.size());
    const auto result = ReadBmp(
        MakeBmp(width, height, c.compression == kRle8 ? 8 : 4, c.compression, palette, c.data));
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.bitmap->BitsPerPixel(), 24);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // The digit minus '0' is the table index the reader should have used for that pixel.
        EXPECT_EQ(result.bitmap->Pixel(x, y), palette[c.picture[y][x] - '0'])
            << "at " << x << "," << y;
      }
    }
  }
}

// Every case is 4 pixels wide with a two-entry table. Each damage must fail with an error that
// names its cause.
TEST(BmpRead, DamagedRunLengthDataIsRefused) {
  const std::vector<COLORREF> palette = {RGB(255, 255, 255), RGB(0, 0, 0)};
  const struct {
    const char* name;
    int bitsPerPixel, height;
    std::uint32_t compression;
    Bytes data;
    const char* reason;
  } cases[] = {
      {"no end code", 8, 2, 1, {2, 1, 0, 0}, "end-of-picture"},
      {"half a code", 8, 2, 1, {2}, "end-of-picture"},
      {"absolute run past the end", 8, 2, 1, {0, 5, 1, 1}, "absolute run of 5"},
      {"rle4 absolute run past the end", 4, 2, 2, {0, 5, 0x11, 0x11}, "absolute run of 5"},
      {"delta cut short", 8, 2, 1, {0, 2, 1}, "delta"},
      {"index past the table", 8, 2, 1, {1, 7, 0, 1}, "palette index 7"},
      {"rle4 at 8 bits", 8, 2, 2, {0, 1}, "RLE4 with 8 bits"},
      {"top-down rows", 8, -2, 1, {0, 1}, "top-down"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result =
        ReadBmp(MakeBmp(4, c.height, c.bitsPerPixel, c.compression, palette, c.data));
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
  }
}

// Errors from ReadBmpFile name the file, for a missing file and for one that is not a BMP.
TEST(BmpRead, FileErrorsNameTheFile) {
  const auto missing = gdi::ReadBmpFile(testing_env::Root() / "missing.bmp");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("missing.bmp"), std::string::npos);
  const auto notBmp = gdi::ReadBmpFile(std::string(GDI_FIXTURES) + "/README");
  EXPECT_NE(notBmp.error.find("README: not a BMP"), std::string::npos) << notBmp.error;
}

TEST(BmpWrite, RoundTripsBothDepths) {
  for (int bpp : {1, 24}) {
    SCOPED_TRACE(bpp);
    auto bitmap = Bitmap::Create(13, 5, bpp);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 13; ++x) {
        // The colours vary with x and y; a one-bit bitmap rounds them as SetPixel stores them, so
        // the comparison after reading back checks the stored pixels.
        bitmap->SetPixel(x, y, (x * 7 + y) % 3 == 0 ? RGB(255, 255, 255) : RGB(x * 19, y * 50, 7));
      }
    }
    const auto path = testing_env::Root() / "round.bmp";
    std::string error;
    ASSERT_TRUE(gdi::WriteBmpFile(path, *bitmap, &error)) << error;
    const auto back = gdi::ReadBmpFile(path);
    ASSERT_TRUE(back) << back.error;
    // The written file keeps the bitmap's depth: one bit stays one bit.
    EXPECT_EQ(back.bitmap->BitsPerPixel(), bpp);
    ExpectSamePixels(*back.bitmap, *bitmap);
  }
  // Another program reads what we write: the one-bit file of 13 pixels per
  // row has rows of 4 bytes and the table black, white.
  const Bytes bytes = gdi::WriteBmp(MonoReference());
  // 14 + 40 header bytes, 8 for the two-entry table, then 3 rows: 13 bits take 2 bytes, padded to
  // 4.
  EXPECT_EQ(bytes.size(), 14u + 40u + 8u + 3u * 4u);
  // Byte 28 is the low byte of the bit count.
  EXPECT_EQ(bytes[28], 1);
  std::string error;
  // Writing into a directory that does not exist fails, and the error names the file.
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
  // A comment after the magic number is skipped.
  EXPECT_TRUE(gdi::ReadPbm(str("P1 # comment\n2 1\n01")));
  // Two pixels are declared but only one digit follows.
  EXPECT_FALSE(gdi::ReadPbm(str("P1 2 1 0")));
  // Nine pixels a row take 2 bytes, so two rows need 4 bytes, but only 2 are given.
  EXPECT_FALSE(gdi::ReadPbm(str("P4 9 2\n\x01\x02")));
  // A width too large for any integer must be refused, not wrapped.
  EXPECT_FALSE(gdi::ReadPbm(str("P4 99999999999 2\n")));
  // 5000 is over the side limit that BMP files share.
  EXPECT_FALSE(gdi::ReadPbm(str("P4 5000 1\n")));
  // Only the bitmap kinds P1 and P4 are read.
  EXPECT_FALSE(gdi::ReadPbm(str("P2 1 1 1")));
}

}  // namespace
