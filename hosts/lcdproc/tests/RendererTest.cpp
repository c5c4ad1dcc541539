// A screen's cells as any LCDproc server holds them, and its picture to the
// pixel: text in the 5 × 8 bitmap font in 6 × 8 cells, the title bar, bars,
// icons and big digits.

#include <gtest/gtest.h>

#include <string>

#include "hosts/lcdproc/internal/Renderer.h"
#include "platform/gdi/Gdi.h"

namespace {

using namespace lcdproc;

Widget Make(WidgetType type, int x, int y, std::string text = {}) {
  Widget w;
  w.id = "w" + std::to_string(x) + std::to_string(y);
  w.type = type;
  w.x = x;
  w.y = y;
  w.text = std::move(text);
  w.set = true;
  return w;
}

// The picture of a layout, and whether its pixel (x, y) is lit.
class Picture {
 public:
  explicit Picture(const Layout& layout) : m_bitmap(DrawLayout(layout)) {}
  ~Picture() { gdi::DeleteObject(m_bitmap); }
  bool Lit(int x, int y) const { return gdi::BitmapOf(m_bitmap)->IsBlack(x, y); }
  int LitIn(int left, int top, int right, int bottom) const {
    int lit = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) lit += Lit(x, y) ? 1 : 0;
    return lit;
  }

 private:
  HBITMAP m_bitmap;
};

TEST(Renderer, CellsOfTextWidgets) {
  Screen screen;
  screen.heartbeat = Heartbeat::kOff;
  screen.widgets.push_back(Make(WidgetType::kTitle, 1, 1, "Title here"));
  screen.widgets.push_back(Make(WidgetType::kString, 3, 2, "Hello World and more text to cut"));
  screen.widgets.push_back(Make(WidgetType::kString, 20, 4, "xyz"));
  screen.widgets.push_back(Make(WidgetType::kString, 1, 5,
                                "Gr\xC3\xBC\xC3\x9F"
                                "e \xE2\x82\xAC"));
  Widget marquee = Make(WidgetType::kScroller, 1, 8, "scrolling");
  marquee.right = 5;
  marquee.bottom = 8;
  marquee.direction = 'm';
  marquee.speed = 2;
  screen.widgets.push_back(marquee);
  Widget vertical = Make(WidgetType::kScroller, 12, 6, "vertical scroller text");
  vertical.right = 17;
  vertical.bottom = 7;
  vertical.direction = 'v';
  vertical.speed = 4;
  screen.widgets.push_back(vertical);

  EXPECT_EQ(CellText(LayOut(&screen, 0)),
            "## Title here #######\n"
            "  Hello World and mor\n"
            "                     \n"
            "                   xy\n"
            "Grüße €              \n"
            "           vertic    \n"
            "           al scr    \n"
            "scrol                \n");
  const std::string later = CellText(LayOut(&screen, 6));  // 3 marquee steps, 1 line
  EXPECT_NE(later.find("           al scr    \n           oller     \nollin"), std::string::npos)
      << later;
}

TEST(Renderer, PixelsOfTextTitleBarsIconsAndDigits) {
  Screen screen;
  screen.heartbeat = Heartbeat::kOff;
  screen.widgets.push_back(Make(WidgetType::kTitle, 1, 1, "T"));
  screen.widgets.push_back(Make(WidgetType::kString, 1, 2, "|"));
  Widget hbar = Make(WidgetType::kHbar, 2, 3);
  hbar.length = 13;  // two cells and a pixel
  screen.widgets.push_back(hbar);
  Widget vbar = Make(WidgetType::kVbar, 1, 8);
  vbar.length = 11;  // a cell and three pixels up
  screen.widgets.push_back(vbar);
  screen.widgets.push_back(Make(WidgetType::kIcon, 21, 8, "BLOCK_FILLED"));
  Widget digit = Make(WidgetType::kNum, 10, 1);
  digit.length = 1;
  screen.widgets.push_back(digit);
  const Picture picture(LayOut(&screen, 0));

  // The title bar: the top row lit across the grid, its letter dark in it.
  EXPECT_TRUE(picture.Lit(0, 0));
  EXPECT_TRUE(picture.Lit(125, 7));
  EXPECT_FALSE(picture.Lit(126, 0)) << "the two columns past the grid stay dark";
  EXPECT_LT(picture.LitIn(18, 0, 24, 8), 48) << "'T' dark in the fourth cell";
  // '|' from the font: one column of its cell, nothing in the gap column.
  EXPECT_GE(picture.LitIn(0, 8, 6, 16), 5);
  EXPECT_EQ(picture.LitIn(5, 8, 6, 16), 0);
  // The hbar from the left edge of column 2, rows 1 to 6 of its cell.
  EXPECT_EQ(picture.LitIn(6, 16, 19, 24), 13 * 6);
  EXPECT_FALSE(picture.Lit(19, 18));
  // The vbar up from the bottom of row 8: 11 pixels, 5 wide.
  EXPECT_EQ(picture.LitIn(0, 48, 6, 64), 11 * 5);
  EXPECT_FALSE(picture.Lit(0, 52));
  // The icon fills its 5 × 8.
  EXPECT_EQ(picture.LitIn(120, 56, 126, 64), 40);
  // A big 1: the right-hand segments only, rows 3 to 6.
  EXPECT_TRUE(picture.Lit(54 + 13, 16 + 5));
  EXPECT_TRUE(picture.Lit(54 + 13, 16 + 25));
  EXPECT_FALSE(picture.Lit(54 + 4, 16 + 5));
}

TEST(Renderer, HeartbeatBeatsInTheTopRightCell) {
  Screen screen;
  const Picture filled(LayOut(&screen, 0));
  const Picture open(LayOut(&screen, 4));
  EXPECT_GT(filled.LitIn(120, 0, 126, 8), open.LitIn(120, 0, 126, 8));
  EXPECT_GT(open.LitIn(120, 0, 126, 8), 0);
  screen.heartbeat = Heartbeat::kOff;
  EXPECT_EQ(Picture(LayOut(&screen, 0)).LitIn(0, 0, 128, 64), 0);
}

}  // namespace
