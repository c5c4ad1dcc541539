#include <gtest/gtest.h>

#include <vector>

#include "clientkit/ProgressBar.h"
#include "platform/gdi/Gdi.h"

namespace {

class Canvas {
 public:
  Canvas() : m_dc(gdi::CreateCompatibleDC(nullptr)) {
    // A white 128 x 64 one-bit canvas.
    std::vector<unsigned char> white(16 * 64, 0xFF);
    m_bitmap = gdi::CreateBitmap(128, 64, 1, 1, white.data());
    m_old = gdi::SelectObject(m_dc, m_bitmap);
  }
  ~Canvas() {
    gdi::SelectObject(m_dc, m_old);
    gdi::DeleteDC(m_dc);
    gdi::DeleteObject(m_bitmap);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC dc() const { return m_dc; }
  bool Black(int x, int y) const { return gdi::GetPixel(m_dc, x, y) == RGB(0, 0, 0); }

 private:
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_old;
};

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
  for (const Case c : {Case{0, 0}, Case{1, 2}, Case{2, 2}, Case{10, 10}, Case{11, 12},
                       Case{124, 124}, Case{125, 124}}) {
    Canvas canvas;
    clientkit::DrawProgressBar(canvas.dc(), c.extent);
    EXPECT_EQ(TickColumns(canvas), EvenUpTo(c.lastTick)) << "extent " << c.extent;
  }
}

TEST(DrawProgressBar, OutlineIsTheWholeBorderAndNothingAbove) {
  Canvas canvas;
  HGDIOBJ brushBefore = gdi::GetCurrentObject(canvas.dc(), OBJ_BRUSH);
  clientkit::DrawProgressBar(canvas.dc(), 0);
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
  EXPECT_EQ(gdi::GetCurrentObject(canvas.dc(), OBJ_BRUSH), brushBefore);
}

TEST(DrawProgressBar, TinyCanvasIsClippedNotOverrun) {
  HDC dc = gdi::CreateCompatibleDC(nullptr);
  HBITMAP small = gdi::CreateBitmap(4, 60, 1, 1, nullptr);
  HGDIOBJ old = gdi::SelectObject(dc, small);
  clientkit::DrawProgressBar(dc, 125);
  EXPECT_EQ(gdi::GetPixel(dc, 0, 58), RGB(0, 0, 0));
  gdi::SelectObject(dc, old);
  gdi::DeleteDC(dc);
  gdi::DeleteObject(small);
}

}  // namespace
