// DrawTextA on a one-bit canvas: measuring against the realised font's
// advances, wrapping, prefixes, clipping, background modes.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Text.h"
#include "platform/gdi/internal/DeviceContext.h"
#include "platform/gdi/internal/FontCache.h"
#include "testing/TestCanvas.h"

namespace gdi {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The test canvas with a bold Arial font of a given cell height selected, as
// text fitting uses it.
class TextSurface {
 public:
  // The height is passed positive, which asks for that cell height, the same size AdvanceOf
  // requests from FontCache, so measured widths can be compared with the cached font's advances.
  explicit TextSurface(int cellHeight, LONG weight = FW_BOLD, BYTE underline = 0) {
    m_font = CreateFontA(cellHeight, 0, 0, 0, weight, 0, underline, 0, ANSI_CHARSET, 0, 0, 0, 0,
                         "Arial");
    // The previously selected object is kept so the destructor can select it back before
    // DeleteObject frees m_font.
    m_oldFont = SelectObject(m_dc, m_font);
  }
  ~TextSurface() {
    SelectObject(m_dc, m_oldFont);
    DeleteObject(m_font);
  }
  HDC Dc() const { return m_dc; }
  Bitmap& Canvas() { return m_canvas.MutablePixels(); }

  // The rect is taken by value, so the caller's rectangle is untouched. DT_CALCRECT makes
  // DrawTextA write the text's extent into it instead of drawing, and DT_WORDBREAK makes lines
  // wrap at the rectangle's width.
  RECT Measure(const std::string& text, RECT rect, UINT extra = 0) {
    DrawTextA(m_dc, text.c_str(), -1, &rect, DT_WORDBREAK | DT_CALCRECT | extra);
    return rect;
  }
  // Returns DrawTextA's result, which is the text's height: three wrapped lines at cell 20 give
  // 60.
  int Draw(const std::string& text, RECT rect, UINT extra = 0) {
    return DrawTextA(m_dc, text.c_str(), -1, &rect, DT_WORDBREAK | DT_LEFT | DT_TOP | extra);
  }
  // The bounding box of the black pixels; empty (right < left) when none.
  RECT Ink() {
    // Left and top start past the 128 × 64 area and right and bottom start at -1, so the first
    // black pixel sets all four edges. With no black pixel, right (-1) stays below left (128).
    // Right and bottom are exclusive.
    RECT box{128, 64, -1, -1};
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 128; ++x) {
        if (Canvas().IsBlack(x, y)) {
          box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                     std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
        }
      }
    }
    return box;
  }
  std::vector<bool> Pixels() {
    std::vector<bool> out;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 128; ++x) out.push_back(Canvas().IsBlack(x, y));
    }
    return out;
  }

 private:
  testing_env::TestCanvas m_canvas;
  // Members initialise in declaration order, so m_canvas must stay declared above m_dc, which
  // reads its Dc().
  HDC m_dc = m_canvas.Dc();
  HFONT m_font;
  HGDIOBJ m_oldFont;
};

// Sums the per-character advances of the bold face at this cell height, taken straight from
// FontCache. This gives the width DrawTextA should report. Empty text sums to 0.
int AdvanceOf(int cellHeight, const std::u32string& text) {
  auto font = FontCache::Instance().Get(FaceStyle::kBold, FontSize{cellHeight});
  std::vector<LaidChar> chars;
  for (char32_t c : text) chars.push_back({c, false});
  std::vector<int> advances(chars.size());
  font->Advances(chars, advances);
  int sum = 0;
  for (int a : advances) sum += a;
  return sum;
}

TEST(DrawText, MeasuresWidthFromAdvancesAndHeightFromCells) {
  struct Case {
    const char* name;
    int cell;
    std::string text;
    RECT rect;
    int lines;
    std::u32string widest;  // the widest line's characters
  };
  // A box w12 + 2 wide holds "12" but not "12 34", so the line breaks at the space. That gives two
  // lines, the widest being "12".
  const int w12 = AdvanceOf(20, U"12");
  const std::vector<Case> cases = {
      {"one line", 20, "12:34", {10, 5, 128, 64}, 1, U"12:34"},
      {"clock height", 37, "12:34:56", {64, 0, 128, 32}, 1, U"12:34:56"},
      {"wrapped at the space", 20, "12 34", {0, 0, w12 + 2, 64}, 2, U"12"},
      {"word wider than the box", 20, "123456", {0, 0, 10, 64}, 1, U"123456"},
      {"CR LF", 20, "1\r\n2345", {0, 0, 128, 64}, 2, U"2345"},
      {"doubled ampersand shows one", 20, "R&&B", {0, 0, 128, 64}, 1, U"R&B"},
      {"UTF-8", 20, "caf\xC3\xA9", {0, 0, 128, 64}, 1, U"caf\u00E9"},
      {"empty text", 20, "", {3, 4, 128, 64}, 0, U""},
  };
  // Expected right is left plus the widest line's advance, and bottom is top plus lines × cell.
  // For example, "CR LF" gives two lines with "2345" widest, so bottom = 0 + 2 × 20 = 40. Empty
  // text has zero lines, so the rect collapses to (3, 4, 3, 4). "123456" is not split, so right
  // goes past the box's 10.
  for (const Case& c : cases) {
    TextSurface s(c.cell);
    const RECT r = s.Measure(c.text, c.rect);
    EXPECT_EQ(r.left, c.rect.left) << c.name;
    EXPECT_EQ(r.top, c.rect.top) << c.name;
    EXPECT_EQ(r.right, c.rect.left + AdvanceOf(c.cell, c.widest)) << c.name;
    EXPECT_EQ(r.bottom, c.rect.top + c.lines * c.cell) << c.name;
  }
}

TEST(DrawText, ReturnsTextHeightAndMeasuringDrawsNothing) {
  TextSurface s(20);
  RECT r{0, 0, 30, 64};
  EXPECT_EQ(DrawTextA(s.Dc(), "11 22 33", -1, &r, DT_WORDBREAK | DT_CALCRECT), 60);
  // Measuring leaves the canvas blank: Ink reports its empty box.
  EXPECT_LT(s.Ink().right, s.Ink().left);
  EXPECT_EQ(s.Draw("11 22 33", RECT{0, 0, 30, 64}), 60);
  EXPECT_GT(s.Ink().right, s.Ink().left);
  // A byte count shorter than the string measures only those bytes.
  r = RECT{0, 0, 128, 64};
  // Only the first two bytes, "11", are measured, and no DT_WORDBREAK is given here.
  DrawTextA(s.Dc(), "1111", 2, &r, DT_CALCRECT);
  EXPECT_EQ(r.right, AdvanceOf(20, U"11"));
}

TEST(DrawText, NoPrefixKeepsEveryAmpersand) {
  TextSurface s(20);
  // DT_NOPREFIX measures both ampersands. Without it, "&&" measures as one '&'.
  EXPECT_EQ(s.Measure("A&&B", {0, 0, 128, 64}, DT_NOPREFIX).right, AdvanceOf(20, U"A&&B"));
  EXPECT_EQ(s.Measure("A&&B", {0, 0, 128, 64}).right, AdvanceOf(20, U"A&B"));
}

TEST(DrawText, InkStaysInsideTheLinesCells) {
  TextSurface s(30);
  s.Draw("HI", RECT{5, 7, 128, 64});
  const RECT ink = s.Ink();
  const auto font = FontCache::Instance().Get(FaceStyle::kBold, FontSize{30});
  // 'H' and 'I' stand on the baseline and rise to the cap height.
  EXPECT_EQ(ink.bottom, 7 + font->Metrics().ascent);
  // 1409 of the 2048 font units per em is the cap height, scaled here to the realised ppem and
  // matched to within one pixel.
  EXPECT_NEAR(ink.bottom - ink.top, 1409.0 * font->Metrics().ppem / 2048.0, 1.0);
  EXPECT_GE(ink.left, 5);
  // The ink lies within the pen advance of "HI", starting from the rectangle's left edge at 5.
  EXPECT_LE(ink.right, 5 + AdvanceOf(30, U"HI"));
}

TEST(DrawText, ClippedToTheRectangleUnlessNoClip) {
  struct Case {
    const char* name;
    UINT flags;
    bool inkOutside;
  };
  for (const Case& c : {Case{"clipped", 0u, false}, Case{"no clip", DT_NOCLIP, true}}) {
    TextSurface s(40);
    // A 20 × 15 box is smaller than one cell of height 40, so "WW" drawn without clipping must
    // spill past it.
    const RECT box{10, 10, 30, 25};
    s.Draw("WW", box, c.flags);
    const RECT ink = s.Ink();
    ASSERT_GT(ink.right, ink.left) << c.name;
    const bool outside = ink.left < box.left || ink.top < box.top || ink.right > box.right ||
                         ink.bottom > box.bottom;
    EXPECT_EQ(outside, c.inkOutside) << c.name;
  }
}

TEST(DrawText, NegativeTopShiftsTheTextUpAndTheCanvasCutsIt) {
  TextSurface shifted(30), plain(30);
  // Both rectangles are 46 rows tall, so the only difference is the 6-row upward shift. The loop
  // compares shifted row y with plain row y + 6. The shifted text's top 6 rows fall above the
  // canvas and have no counterpart.
  shifted.Draw("Hg", RECT{0, -6, 128, 40});
  plain.Draw("Hg", RECT{0, 0, 128, 46});
  for (int y = 0; y + 6 < 64; ++y) {
    for (int x = 0; x < 128; ++x) {
      ASSERT_EQ(shifted.Canvas().IsBlack(x, y), plain.Canvas().IsBlack(x, y + 6)) << x << "," << y;
    }
  }
}

TEST(DrawText, SingleAmpersandUnderlinesTheNextCharacter) {
  TextSurface mnemonic(20), plain(20), doubled(20);
  mnemonic.Draw("&x", RECT{0, 0, 128, 64});
  plain.Draw("x", RECT{0, 0, 128, 64});
  doubled.Draw("&&", RECT{0, 0, 128, 64});
  const auto font = FontCache::Instance().Get(FaceStyle::kBold, FontSize{20});
  // The underline's top row is the baseline (ascent rows below the top at 0) plus the font's
  // underline offset.
  const int row = font->Metrics().ascent + font->Metrics().underlineOffset;
  const int advance = AdvanceOf(20, U"x");
  // The underline spans the character's advance below the baseline; every
  // other pixel is the plain character's.
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 128; ++x) {
      // The '&' takes no width, so the underline covers only the first advance, that of 'x'.
      const bool underline =
          y >= row && y < row + font->Metrics().underlineThickness && x < advance;
      EXPECT_EQ(mnemonic.Canvas().IsBlack(x, y), underline || plain.Canvas().IsBlack(x, y))
          << x << "," << y;
    }
  }
  // "&&" draws the '&' glyph and nothing under it.
  EXPECT_LE(doubled.Ink().bottom, font->Metrics().ascent + 1);
}

TEST(DrawText, UnderlinedFontUnderlinesEveryCharacter) {
  TextSurface s(20, FW_BOLD, 1);
  s.Draw("x x", RECT{0, 0, 128, 64});
  const auto font = FontCache::Instance().Get(FaceStyle::kBold, FontSize{20});
  const int row = font->Metrics().ascent + font->Metrics().underlineOffset;
  // Every column across the advance of "x x" is set on the underline row, including under the
  // space.
  for (int x = 0; x < AdvanceOf(20, U"x x"); ++x) EXPECT_TRUE(s.Canvas().IsBlack(x, row)) << x;
}

TEST(DrawText, OpaqueModeFillsTheCellsTransparentLeavesThem) {
  for (int mode : {OPAQUE, TRANSPARENT}) {
    TextSurface s(20);
    // The canvas starts black and the text is black, so any white pixel can only come from the
    // default white background fill. The check keeps it inside the text's cells: x from 4 to 4 +
    // width and y from 4 to 24, one 20-row cell.
    s.Canvas().Fill(kBlack);
    SetBkMode(s.Dc(), mode);
    SetTextColor(s.Dc(), kBlack);
    s.Draw("11", RECT{4, 4, 128, 64});
    const int width = AdvanceOf(20, U"11");
    int white = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 128; ++x) {
        if (s.Canvas().IsBlack(x, y)) continue;
        ++white;
        EXPECT_TRUE(x >= 4 && x < 4 + width && y >= 4 && y < 24) << x << "," << y;
      }
    }
    // OPAQUE must leave some white; TRANSPARENT must leave none.
    EXPECT_EQ(white > 0, mode == OPAQUE);
  }
}

TEST(DrawText, WhiteTextOnBlack) {
  TextSurface s(20);
  s.Canvas().Fill(kBlack);
  SetTextColor(s.Dc(), kWhite);
  SetBkColor(s.Dc(), kBlack);
  s.Draw("I", RECT{0, 0, 128, 64});
  int white = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 128; ++x) white += s.Canvas().IsBlack(x, y) ? 0 : 1;
  }
  // On a black canvas with a black background, white pixels can only be the glyph's own.
  EXPECT_GT(white, 10);
}

TEST(DrawText, FreshSurfaceUsesTheBoldSystemFont) {
  // A DC made from nullptr has only its default bitmap and default font. The checks below show
  // that font has height 16 and bold weight.
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTA lf{};
  ASSERT_EQ(GetObjectA(GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf), int(sizeof lf));
  EXPECT_EQ(lf.lfHeight, 16);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  RECT r{0, 0, 128, 64};
  // Nothing to draw on yet (the default bitmap), but measuring works.
  EXPECT_EQ(DrawTextA(dc, "00", -1, &r, DT_CALCRECT), 16);
  EXPECT_EQ(r.right, AdvanceOf(16, U"00"));
  r = RECT{0, 0, 128, 64};
  // Drawing with no real bitmap still reports one line's height, 16.
  EXPECT_EQ(DrawTextA(dc, "00", -1, &r, 0), 16);
  DeleteDC(dc);
}

TEST(DrawText, FontDescriptionRoundTrips) {
  // The face name is longer than LOGFONTA's 32-byte lfFaceName field, so it comes back cut to 31
  // characters plus the terminator.
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 1, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                           "A face name much longer than thirty-one characters");
  ASSERT_NE(font, nullptr);
  LOGFONTA lf{};
  EXPECT_EQ(GetObjectA(font, sizeof lf, &lf), int(sizeof lf));
  EXPECT_EQ(lf.lfHeight, -11);
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(std::string(lf.lfFaceName), std::string("A face name much longer than th"));
  EXPECT_EQ(GetObjectType(font), OBJ_FONT);
  // The copy makes the same font again.
  HFONT copy = CreateFontIndirectA(&lf);
  LOGFONTA again{};
  GetObjectA(copy, sizeof again, &again);
  EXPECT_EQ(std::string(again.lfFaceName), std::string(lf.lfFaceName));
  EXPECT_TRUE(DeleteObject(copy));
  EXPECT_TRUE(DeleteObject(font));
}

// Rectangles anywhere in the coordinate range, even spanning all of it or
// reaching its ends: measured and drawn without wrapping around.
TEST(DrawText, RectanglesAtTheEndsOfTheCoordinateRange) {
  constexpr LONG kMin = std::numeric_limits<LONG>::min();
  constexpr LONG kMax = std::numeric_limits<LONG>::max();
  TextSurface s(20);
  // As wide as the range: two words on one line.
  const RECT wide = s.Measure("two words", RECT{kMin, 0, kMax, 64});
  EXPECT_EQ(wide.bottom, 20);
  EXPECT_GT(wide.right, kMin);
  // Measuring at the far end pins the edges instead of wrapping them.
  const RECT far = s.Measure("two words", RECT{kMax - 5, kMax - 5, kMax, kMax});
  EXPECT_EQ(far.right, kMax);
  EXPECT_EQ(far.bottom, kMax);
  // Text that starts at the far left of the range never reaches the canvas;
  // text reaching in from just left of it does.
  s.Draw("two words", RECT{kMin, 0, kMax, 64});
  s.Draw("two words", RECT{kMax - 3, 0, kMax, 64}, DT_NOCLIP);
  // Neither of the two draws above puts any ink on the canvas.
  EXPECT_LT(s.Ink().right, s.Ink().left);
  // "Wide" starts 10 pixels left of the canvas and is cut at its edge, so its ink begins at column
  // 0.
  s.Draw("Wide", RECT{-10, 0, 128, 64});
  EXPECT_EQ(s.Ink().left, 0);
}

TEST(DrawText, BadArgumentsFailWithoutDrawing) {
  TextSurface s(20);
  RECT r{0, 0, 128, 64};
  // A null DC, text or rectangle each return 0. SetBkMode with 7, neither OPAQUE nor TRANSPARENT,
  // returns 0, and SetTextColor on a null DC returns CLR_INVALID. The final check shows none of
  // these calls drew anything.
  EXPECT_EQ(DrawTextA(nullptr, "x", -1, &r, 0), 0);
  EXPECT_EQ(DrawTextA(s.Dc(), nullptr, -1, &r, 0), 0);
  EXPECT_EQ(DrawTextA(s.Dc(), "x", -1, nullptr, 0), 0);
  EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
  EXPECT_EQ(SetBkMode(s.Dc(), 7), 0);
  EXPECT_EQ(SetTextColor(nullptr, kBlack), CLR_INVALID);
  EXPECT_LT(s.Ink().right, s.Ink().left);
}

}  // namespace
}  // namespace gdi
