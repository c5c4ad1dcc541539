/*
 * Checks DrawProgressBar's pixels on one-bit test canvases. The outline fills the full width at
 * rows 58 and 63 and the full height of columns 0 and 127. Nothing is drawn above row 58. Ticks
 * are two pixels tall in rows 60–61 at even columns from 2, up to the extent rounded up to even
 * and capped at 124. The caller's selected brush survives the call, and a small canvas clips the
 * bar instead of overrunning it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "clientkit/ProgressBar.h"
#include "platform/gdi/Gdi.h"
#include "testing/TestCanvas.h"

namespace {

using Canvas = testing_env::TestCanvas;

// Scans only inner columns 1..126, skipping the border columns, and flags any tick that covers
// just one of rows 60 and 61 or spills into 59 or 62.
std::vector<int> TickColumns(const Canvas& canvas) {
  std::vector<int> ticks;
  for (int x = 1; x < 127; ++x) {
    EXPECT_EQ(canvas.Black(x, 60), canvas.Black(x, 61)) << "tick half drawn at x " << x;
    EXPECT_FALSE(canvas.Black(x, 59)) << x;
    EXPECT_FALSE(canvas.Black(x, 62)) << x;
    if (canvas.Black(x, 60)) {
      ticks.push_back(x);
    }
  }
  return ticks;
}

// Starts at 2, so EvenUpTo(0) is empty and EvenUpTo(5) gives {2, 4}.
std::vector<int> EvenUpTo(int last) {
  std::vector<int> columns;
  for (int x = 2; x <= last; x += 2) {
    columns.push_back(x);
  }
  return columns;
}

TEST(DrawProgressBar, TicksByExtent) {
  struct Case {
    int extent;
    int lastTick;  // 0: none
  };
  // Extent 0 draws no tick, 11 rounds up to a last tick at 12, and 125 is capped at 124.
  for (const Case c : {Case{0, 0}, Case{1, 2}, Case{2, 2}, Case{10, 10}, Case{11, 12},
                       Case{124, 124}, Case{125, 124}}) {
    Canvas canvas;
    clientkit::DrawProgressBar(canvas.Dc(), c.extent);
    EXPECT_EQ(TickColumns(canvas), EvenUpTo(c.lastTick)) << "extent " << c.extent;
  }
}

TEST(DrawProgressBar, OutlineIsTheWholeBorderAndNothingAbove) {
  Canvas canvas;
  // The caller's brush neither fills the bar nor is lost.
  HBRUSH callers = gdi::CreateSolidBrush(RGB(0, 0, 0));
  HGDIOBJ original = gdi::SelectObject(canvas.Dc(), callers);
  clientkit::DrawProgressBar(canvas.Dc(), 0);
  for (int x = 0; x < 128; ++x) {
    EXPECT_TRUE(canvas.Black(x, 58)) << x;
    EXPECT_TRUE(canvas.Black(x, 63)) << x;
    EXPECT_FALSE(canvas.Black(x, 57)) << x;
  }
  for (int y = 58; y < 64; ++y) {
    EXPECT_TRUE(canvas.Black(0, y)) << y;
    EXPECT_TRUE(canvas.Black(127, y)) << y;
  }
  for (int y = 0; y < 58; ++y) {
    for (int x = 0; x < 128; ++x) {
      ASSERT_FALSE(canvas.Black(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(gdi::GetCurrentObject(canvas.Dc(), OBJ_BRUSH), callers);
  gdi::SelectObject(canvas.Dc(), original);
  gdi::DeleteObject(callers);
}

TEST(DrawProgressBar, TinyCanvasIsClippedNotOverrun) {
  // A canvas 4 pixels wide and 62 high: the bar's left end with its first
  // tick, cut at the canvas's right and bottom edges.
  Canvas canvas(4, 62);
  clientkit::DrawProgressBar(canvas.Dc(), 125);
  // Each 4-pixel row plus its '|' takes 5 characters, so row 58 starts at offset 290. Rows 58–61
  // remain: the top border, the left border alone, then the left border with the tick at column 2.
  EXPECT_EQ(canvas.Art().substr(std::size_t{58} * 5), "####|#...|#.#.|#.#.");
}

}  // namespace
