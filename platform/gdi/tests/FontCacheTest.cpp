// Realised sizes of Liberation Sans against its known design metrics
// (unitsPerEm 2048, Windows ascent 1854, descent 434; advance widths in font
// units: space 569, digits 1139, 'A' 1479 in bold).

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "platform/gdi/internal/FontCache.h"

namespace gdi {
namespace {

std::shared_ptr<const SizedFont> Bold(int size) {
  return FontCache::Instance().Get(FaceStyle::kBold, FontSize{size});
}

int Advance(const SizedFont& font, char32_t ch) {
  const LaidChar c{ch, false};
  int advance = -1;
  font.Advances({&c, 1}, {&advance, 1});
  return advance;
}

TEST(FontCache, CellHeightIsTheHeightAskedFor) {
  for (int h = 2; h <= 72; ++h) {
    auto font = Bold(h);
    ASSERT_NE(font, nullptr) << h;
    const FontMetrics& m = font->Metrics();
    EXPECT_EQ(m.height, h);
    EXPECT_EQ(m.ascent + m.descent, h);
    // The em square is the cell scaled by 2048 / (1854 + 434), to a whole pixel.
    EXPECT_NEAR(m.ppem, h * 2048.0 / 2288.0, 1.0) << h;
    EXPECT_NEAR(m.ascent, m.ppem * 1854.0 / 2048.0, 1.0) << h;
  }
  // Pinned sizes: the default system font's cell and the largest fitted one.
  EXPECT_EQ(Bold(16)->Metrics().ppem, 14);
  EXPECT_EQ(Bold(16)->Metrics().ascent, 13);
  EXPECT_EQ(Bold(72)->Metrics().ppem, 64);
  EXPECT_EQ(Bold(72)->Metrics().ascent, 58);
}

TEST(FontCache, NegativeSizeIsTheEmHeight) {
  auto font = FontCache::Instance().Get(FaceStyle::kRegular, FontSize{-11});
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Metrics().ppem, 11);
  // 1854 / 2048 × 11 = 9.96, 434 / 2048 × 11 = 2.33.
  EXPECT_EQ(font->Metrics().ascent, 10);
  EXPECT_EQ(font->Metrics().height, 12);
}

TEST(FontCache, UnusableSizesAreRefused) {
  EXPECT_EQ(Bold(0), nullptr);
  EXPECT_EQ(Bold(100000), nullptr);
  EXPECT_EQ(Bold(-100000), nullptr);
}

TEST(FontCache, HintedAdvancesFollowTheDesignWidths) {
  struct Glyph {
    char32_t ch;
    int units;
  };
  const Glyph glyphs[] = {{U' ', 569}, {U'0', 1139}, {U'7', 1139}, {U'A', 1479}, {U'&', 1479}};
  for (int h : {6, 12, 20, 36, 54, 72}) {
    auto font = Bold(h);
    const int ppem = font->Metrics().ppem;
    for (const Glyph& g : glyphs) {
      // Hinting snaps stems and sidebearings to whole pixels: within 2.
      EXPECT_NEAR(Advance(*font, g.ch), g.units * ppem / 2048.0, 2.0)
          << "height " << h << " char " << static_cast<int>(g.ch);
    }
  }
  // Hinted widths pinned at a typical clock height: digits 18 px, ':' 11 px
  // at cell height 37 (em 33).
  EXPECT_EQ(Advance(*Bold(37), U'0'), 18);
  EXPECT_EQ(Advance(*Bold(37), U':'), 11);
}

TEST(FontCache, SameStyleAndSizeIsRealisedOnce) {
  EXPECT_EQ(Bold(30).get(), Bold(30).get());
  EXPECT_NE(Bold(30).get(), Bold(31).get());
  EXPECT_NE(Bold(30).get(), FontCache::Instance().Get(FaceStyle::kRegular, FontSize{30}).get());
}

TEST(FontCache, GlyphsAreOneBitAndSitOnTheBaseline) {
  auto font = Bold(40);
  auto glyph = font->Glyph(U'I');
  ASSERT_GT(glyph->rows, 0);
  // 'I' stands on the baseline and rises to the cap height (1409 units).
  EXPECT_EQ(glyph->top, glyph->rows);
  EXPECT_NEAR(glyph->rows, 1409.0 * font->Metrics().ppem / 2048.0, 1.0);
  // A bold stem is several pixels wide and solid in the middle row.
  EXPECT_GE(glyph->width, 4);
  int set = 0;
  for (int x = 0; x < glyph->width; ++x) set += glyph->At(x, glyph->rows / 2);
  EXPECT_EQ(set, glyph->width);

  auto space = font->Glyph(U' ');
  for (int y = 0; y < space->rows; ++y) {
    for (int x = 0; x < space->width; ++x) EXPECT_FALSE(space->At(x, y));
  }
  EXPECT_EQ(font->Glyph(U'I').get(), glyph.get());
}

TEST(FontCache, MissingCharacterStillMeasuresAndDraws) {
  auto font = Bold(20);
  // A private-use character has no glyph: it takes the missing-glyph box.
  EXPECT_GT(Advance(*font, U'\uE000'), 0);
  EXPECT_GT(font->Glyph(U'\uE000')->rows, 0);
}

TEST(FontCache, SharedBetweenThreads) {
  // Two drawing threads realise, measure and render the same sizes at once.
  auto work = [] {
    for (int h = 70; h >= 2; --h) {
      auto font = Bold(h);
      const std::u32string text = U"12:34:56 used free";
      std::vector<LaidChar> chars;
      for (char32_t c : text) chars.push_back({c, false});
      std::vector<int> advances(chars.size());
      font->Advances(chars, advances);
      for (char32_t c : text) font->Glyph(c);
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(Advance(*Bold(37), U'0'), 18);
}

}  // namespace
}  // namespace gdi

namespace gdi {
namespace {

// The face name "Fixed": xfonts-base's misc-fixed bitmap fonts, drawn as they
// stand. 5 × 8 has its baseline one row above the bottom and Unicode glyphs
// beyond Latin-1.
TEST(FontCache, FixedFaceIsTheBitmapFontOfItsHeight) {
  const auto font = FontCache::Instance().Get(FaceStyle::kFixed, FontSize{8});
  ASSERT_NE(font, nullptr) << "xfonts-base's 5x8.pcf.gz";
  EXPECT_EQ(font->Metrics().height, 8);
  EXPECT_EQ(font->Metrics().ascent, 7);
  EXPECT_EQ(Advance(*font, U'A'), 5);
  EXPECT_EQ(Advance(*font, U'\u20AC'), 5) << "the euro sign";
  const auto bar = font->Glyph(U'|');
  ASSERT_GT(bar->rows, 4);
  // A vertical bar: one lit column, the same in every row it covers.
  int lit = 0;
  for (int x = 0; x < bar->width; ++x) lit += bar->At(x, 1) ? 1 : 0;
  EXPECT_EQ(lit, 1);
  EXPECT_NE(FontCache::Instance().Get(FaceStyle::kFixed, FontSize{10}), nullptr) << "6x10";
  EXPECT_EQ(FontCache::Instance().Get(FaceStyle::kFixed, FontSize{11}), nullptr) << "no 11";
  EXPECT_EQ(FontCache::Instance().Get(FaceStyle::kFixed, FontSize{-8}), nullptr);
}

}  // namespace
}  // namespace gdi
