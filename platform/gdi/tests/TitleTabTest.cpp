// The clients' backgrounds: tab geometry row by row, and the name's white
// letters inside the tab with black around them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/gdi/internal/TitleTab.h"
#include "platform/shell/Shell.h"

namespace gdi {
namespace {

struct TabCase {
  const char* name;
  int width;
  WORD resource;  // the client's background bitmap
};

// The tab widths that the screens' layouts rely on (the name text of
// "SonviraHelper" is shortened to what fits its 39-pixel tab).
constexpr TabCase kTabs[] = {
    {"Quorbit", 63, 130}, {"Halvent", 41, 131}, {"Sonvira", 39, 12003}, {"Telvane", 41, 17003}};

TEST(TitleTab, BlackTabNarrowsOnePixelPerRowAndTheRestIsWhite) {
  for (const TabCase& c : kTabs) {
    const Bitmap b = TitleTabBackground(c.name, c.width);
    ASSERT_EQ(b.Width(), 128);
    ASSERT_EQ(b.Height(), 64);
    ASSERT_TRUE(b.IsMono());
    for (int y = 0; y < 64; ++y) {
      const int edge = y < kTitleTabRows ? c.width - y : 0;  // first white column
      for (int x = edge; x < 128; ++x) {
        ASSERT_FALSE(b.IsBlack(x, y)) << c.name << " " << x << "," << y;
      }
      if (edge > 0) {
        EXPECT_TRUE(b.IsBlack(edge - 1, y)) << c.name << " row " << y;
      }
    }
    // Rows 0 and 8 are solid black across the tab.
    for (int y : {0, 8}) {
      for (int x = 0; x < c.width - y; ++x) EXPECT_TRUE(b.IsBlack(x, y)) << c.name;
    }
  }
}

TEST(TitleTab, NameIsWhiteInsideTheTabWithBlackAroundIt) {
  for (const TabCase& c : kTabs) {
    const Bitmap b = TitleTabBackground(c.name, c.width);
    int white = 0;
    int firstColumn = 128;
    int lastColumn = -1;
    for (int y = 1; y <= 7; ++y) {
      for (int x = 0; x < c.width - y; ++x) {
        if (b.IsBlack(x, y)) continue;
        ++white;
        firstColumn = std::min(firstColumn, x);
        lastColumn = std::max(lastColumn, x);
        // At least one black pixel between a letter and the slanted edge.
        EXPECT_LT(x, c.width - y - 1) << c.name << " " << x << "," << y;
      }
    }
    // Every letter leaves a mark; capitals fill rows 1 to 6.
    EXPECT_GT(white, 6 * static_cast<int>(std::string(c.name).size())) << c.name;
    EXPECT_GE(firstColumn, 1) << c.name;
    bool row6 = false;
    for (int x = 0; x < c.width; ++x) row6 = row6 || !b.IsBlack(x, 6);
    EXPECT_TRUE(row6) << c.name;
    // Roughly centred: the black margins on row 4 differ by a few pixels only.
    EXPECT_NEAR(firstColumn, (c.width - 4) - 1 - lastColumn, 3) << c.name;
  }
}

// The backgrounds the clients compile in (clientkit/backgrounds, compiled into
// this test too) are exactly what the tab painter makes; when the painter
// changes, the files must be made again.
TEST(TitleTab, ClientBackgroundResourcesMatchThePainter) {
  static const int marker = 0;
  const HMODULE self = shell::ModuleFromAddress(&marker);
  for (const TabCase& c : kTabs) {
    HBITMAP loaded = LoadBitmapA(self, MAKEINTRESOURCEA(c.resource));
    ASSERT_NE(loaded, nullptr) << c.resource;
    const Bitmap* b = BitmapOf(loaded);
    ASSERT_TRUE(b->IsMono());
    const Bitmap expected = TitleTabBackground(c.name, c.width);
    ASSERT_EQ(b->Width(), expected.Width());
    ASSERT_EQ(b->Height(), expected.Height());
    int row0 = 0;
    for (int x = 0; x < 128; ++x) row0 += b->IsBlack(x, 0) ? 1 : 0;
    EXPECT_EQ(row0, c.width) << c.resource;
    for (int y = 0; y < b->Height(); ++y) {
      for (int x = 0; x < b->Width(); ++x) {
        ASSERT_EQ(b->IsBlack(x, y), expected.IsBlack(x, y)) << c.resource << " " << x << "," << y;
      }
    }
    DeleteObject(loaded);
  }
}

}  // namespace
}  // namespace gdi
