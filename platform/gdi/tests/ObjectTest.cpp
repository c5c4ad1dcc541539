// Handles, selection and deletion rules of bitmaps, pens, brushes and
// surfaces.

#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"

namespace {

using namespace gdi;

// Each SelectObject call swaps only the slot of the object's own kind and returns what was there.
// On a fresh surface that is its default bitmap, then the stock black pen, then the stock white
// brush.
TEST(Objects, SelectReturnsThePreviousObjectOfTheSameKind) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HBRUSH brush = CreateSolidBrush(RGB(128, 128, 128));

  // oldBitmap is kept so the surface's default bitmap can be put back later. The test bitmap can
  // only be deleted after that swap.
  const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  EXPECT_EQ(GetObjectType(oldBitmap), OBJ_BITMAP);
  EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);

  // Selected objects cannot be deleted; once deselected they can.
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(pen));
  // Swapping the default bitmap back returns the test bitmap and releases it, which is why the
  // next DeleteObject succeeds.
  EXPECT_EQ(SelectObject(dc, oldBitmap), bitmap);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_TRUE(DeleteDC(dc));
  // Deleting the surface gave up its selections.
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
}

// A deleted handle is refused by every call: a second delete, GetObjectA (0 bytes), BitmapOf and
// SelectObject. A deleted surface likewise fails a second DeleteDC, cannot be the base of
// CreateCompatibleDC and reads as CLR_INVALID.
TEST(Objects, StaleAndWrongHandlesAreRefused) {
  HBITMAP bitmap = CreateBitmap(2, 2, 1, 1, nullptr);
  ASSERT_TRUE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(nullptr));
  EXPECT_EQ(GetObjectA(bitmap, 0, nullptr), 0);
  EXPECT_EQ(BitmapOf(bitmap), nullptr);

  HDC dc = CreateCompatibleDC(nullptr);
  // A failed selection returns nullptr rather than a previous object, so dc keeps its default
  // bitmap.
  EXPECT_EQ(SelectObject(dc, bitmap), nullptr);
  EXPECT_EQ(SelectObject(nullptr, GetStockObject(BLACK_PEN)), nullptr);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(CreateCompatibleDC(dc), nullptr);
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
}

// A bitmap already selected into one surface cannot be selected into another. Once it is swapped
// out of the first, the second may take it.
TEST(Objects, ABitmapLivesInOneSurfaceAtATime) {
  HDC first = CreateCompatibleDC(nullptr);
  HDC second = CreateCompatibleDC(first);
  HBITMAP bitmap = CreateBitmap(4, 4, 1, 1, nullptr);
  const HGDIOBJ old = SelectObject(first, bitmap);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(SelectObject(second, bitmap), nullptr);
  // The default bitmap may sit in both.
  EXPECT_EQ(SelectObject(first, old), bitmap);
  EXPECT_NE(SelectObject(second, bitmap), nullptr);
  // DeleteDC releases the bitmap from second; its results are not checked here, only the final
  // delete.
  DeleteDC(first);
  DeleteDC(second);
  EXPECT_TRUE(DeleteObject(bitmap));
}

// DeleteObject on a stock object reports success, yet the object stays usable: its type and its
// description still read back afterwards.
TEST(Objects, StockObjectsSurviveDeletion) {
  const HGDIOBJ pen = GetStockObject(BLACK_PEN);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
  LOGPEN info{};
  // GetObjectA returns the number of bytes written, here the whole LOGPEN, when the buffer is
  // large enough.
  ASSERT_EQ(GetObjectA(pen, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.lopnColor, RGB(0, 0, 0));
  LOGBRUSH brush{};
  ASSERT_EQ(GetObjectA(GetStockObject(WHITE_BRUSH), sizeof brush, &brush),
            static_cast<int>(sizeof brush));
  EXPECT_EQ(brush.lbColor, RGB(255, 255, 255));
}

// The default bitmap is 1 × 1, one bit and white. It is read-only: SetPixel fails with
// CLR_INVALID, and MutableBitmapOf refuses it while BitmapOf still gives a readable view.
TEST(Objects, FreshSurfaceHoldsTheWhiteDefaultBitmapAndDrawsNothingOnIt) {
  HDC dc = CreateCompatibleDC(nullptr);
  const auto bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
  BITMAP info{};
  ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 1);
  EXPECT_EQ(info.bmHeight, 1);
  EXPECT_EQ(info.bmBitsPixel, 1);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(SetPixel(dc, 0, 0, RGB(0, 0, 0)), CLR_INVALID);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(MutableBitmapOf(bitmap), nullptr);
  ASSERT_NE(BitmapOf(bitmap), nullptr);
  // Handing the default bitmap to an owner that deletes it is harmless.
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(bitmap));
  // Even after a successful DeleteObject the default bitmap still reads white, so other surfaces
  // that share it are unaffected.
  EXPECT_EQ(BitmapOf(bitmap)->Pixel(0, 0), RGB(255, 255, 255));
}

TEST(Objects, CreateBitmapReadsWordAlignedRows) {
  // 10 × 2, one bit: rows of 2 bytes. 24 bits: 3 × 1 with a padding byte... of
  // a 10-byte row (9 padded to 10).
  const std::uint8_t mono[] = {0xC0, 0x40, 0x00, 0x80};
  // Ten one-bit pixels take 10 bits, which are padded to a 2-byte row, so row 1 starts at byte 2
  // of mono.
  HBITMAP bitmap = CreateBitmap(10, 2, 1, 1, mono);
  const Bitmap* pixels = BitmapOf(bitmap);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->Pixel(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(pixels->Pixel(2, 0), RGB(0, 0, 0));
  EXPECT_EQ(pixels->Pixel(9, 0), RGB(255, 255, 255));
  EXPECT_EQ(pixels->Pixel(8, 1), RGB(255, 255, 255));
  DeleteObject(bitmap);

  // Each 24-bit row holds 3 pixels of 3 bytes: 9 bytes, padded to 10, so row 1 starts at index 10.
  // A pixel's bytes are read in reverse, so bytes 10, 20, 30 give RGB(30, 20, 10).
  const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10, 20, 30, 0, 0, 0, 0, 0, 0, 0};
  bitmap = CreateBitmap(3, 2, 1, 24, rgb);
  pixels = BitmapOf(bitmap);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->Pixel(0, 0), RGB(3, 2, 1));
  EXPECT_EQ(pixels->Pixel(2, 0), RGB(9, 8, 7));
  EXPECT_EQ(pixels->Pixel(0, 1), RGB(30, 20, 10));
  BITMAP info{};
  GetObjectA(bitmap, sizeof info, &info);
  // bmWidthBytes reports the padded stride of 10, not the 9 bytes of pixel data.
  EXPECT_EQ(info.bmWidthBytes, 10);
  DeleteObject(bitmap);

  // Two planes, a depth of 8 and a negative width are each refused with nullptr.
  EXPECT_EQ(CreateBitmap(4, 4, 2, 1, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(4, 4, 1, 8, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(-1, 4, 1, 1, nullptr), nullptr);
}

// With a null surface the result has 24 bits. Otherwise it takes the depth of the bitmap currently
// selected into the surface: one bit for the default, 24 once screen is selected.
TEST(Objects, CompatibleBitmapsFollowTheSurfacesBitmap) {
  HBITMAP screen = CreateCompatibleBitmap(nullptr, 5, 5);
  EXPECT_EQ(BitmapOf(screen)->BitsPerPixel(), 24);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateCompatibleBitmap(dc, 5, 5);
  EXPECT_EQ(BitmapOf(mono)->BitsPerPixel(), 1);
  const HGDIOBJ old = SelectObject(dc, screen);
  HBITMAP colour = CreateCompatibleBitmap(dc, 5, 5);
  EXPECT_EQ(BitmapOf(colour)->BitsPerPixel(), 24);
  // A zero width gives a 1 × 1 one-bit bitmap, even though the selected bitmap has 24 bits.
  HBITMAP empty = CreateCompatibleBitmap(dc, 0, 5);
  EXPECT_EQ(BitmapOf(empty)->Width(), 1);
  EXPECT_EQ(BitmapOf(empty)->BitsPerPixel(), 1);
  // Restoring the old bitmap releases screen, so that every handle in the loop can be deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  for (HBITMAP b : {screen, mono, colour, empty}) {
    EXPECT_TRUE(DeleteObject(b));
  }
}

// A width of 3 and style 5 are both refused. Width 0 is accepted, and its colour reads back
// through LOGPEN.
TEST(Objects, OnlyOnePixelSolidPensAreOffered) {
  EXPECT_EQ(CreatePen(PS_SOLID, 3, RGB(0, 0, 0)), nullptr);
  EXPECT_EQ(CreatePen(5, 1, RGB(0, 0, 0)), nullptr);
  HPEN pen = CreatePen(PS_SOLID, 0, RGB(1, 2, 3));
  LOGPEN info{};
  GetObjectA(pen, sizeof info, &info);
  EXPECT_EQ(info.lopnColor, RGB(1, 2, 3));
  EXPECT_TRUE(DeleteObject(pen));
}

}  // namespace
