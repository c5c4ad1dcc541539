// Pixel checks of the drawing calls on tiny bitmaps: end points, bounds,
// clipping, the grey rule, copies and stretching.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "testing/TestCanvas.h"

namespace {

using namespace gdi;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

using Canvas = testing_env::TestCanvas;

void ExpectRect(const RECT& actual, const RECT& expected) {
  EXPECT_EQ(actual.left, expected.left);
  EXPECT_EQ(actual.top, expected.top);
  EXPECT_EQ(actual.right, expected.right);
  EXPECT_EQ(actual.bottom, expected.bottom);
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

TEST(Lines, SetTheStartButNotTheEnd) {
  const struct {
    const char* name;
    POINT from, to;
    const char* art;
  } cases[] = {
      {"right", {0, 0}, {4, 0}, "####.|.....|....."},
      {"left", {4, 1}, {0, 1}, ".....|.####|....."},
      {"down", {2, 0}, {2, 3}, "..#..|..#..|..#.."},
      {"diagonal", {0, 0}, {3, 3}, "#....|.#...|..#.."},
      {"shallow", {0, 0}, {5, 2}, "##...|..##.|....#"},
      {"steep up", {1, 2}, {2, -1}, "..#..|.#...|.#..."},
      {"zero length", {2, 1}, {2, 1}, ".....|.....|....."},
      {"clipped both ends", {-100, 1}, {100, 1}, ".....|#####|....."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(5, 3);
    Line(canvas.Dc(), c.from.x, c.from.y, c.to.x, c.to.y);
    EXPECT_EQ(canvas.Art(), c.art);
  }
}

TEST(Lines, ChainFromTheCurrentPositionAndCloseABox) {
  // The progress bar's outline: four lines that together set every border
  // pixel of x 0..127, y 58..63, and nothing else.
  Canvas canvas(128, 64);
  HDC dc = canvas.Dc();
  POINT previous{-1, -1};
  MoveToEx(dc, 0, 58, &previous);
  EXPECT_EQ(previous.x, 0);
  LineTo(dc, 127, 58);
  LineTo(dc, 127, 63);
  LineTo(dc, 0, 63);
  LineTo(dc, 0, 58);
  std::set<std::pair<int, int>> expected;
  for (int x = 0; x < 128; ++x) {
    expected.insert({x, 58});
    expected.insert({x, 63});
  }
  for (int y = 58; y < 64; ++y) {
    expected.insert({0, y});
    expected.insert({127, y});
  }
  EXPECT_EQ(canvas.Marked(), expected);
  // A tick from (x, 28) to (x, 30) sets rows 28 and 29.
  Canvas tick(4, 32);
  Line(tick.Dc(), 2, 28, 2, 30);
  EXPECT_EQ(tick.Marked(), (std::set<std::pair<int, int>>{{2, 28}, {2, 29}}));
}

TEST(Lines, FarEndPointsAreClippedWithoutWalkingThem) {
  Canvas canvas(8, 8);
  Line(canvas.Dc(), INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  // The exact line y = x (to within rounding) crosses the bitmap diagonally.
  EXPECT_EQ(canvas.Marked().size(), 8u);
  Canvas flat(8, 8);
  Line(flat.Dc(), INT_MAX, 0, INT_MIN, 3);
  EXPECT_EQ(flat.Marked().size(), 8u);
  EXPECT_EQ(flat.MarkedBounds().bottom - flat.MarkedBounds().top, 1);
}

TEST(Fills, CoverLeftAndTopButNotRightAndBottom) {
  Canvas canvas(6, 4);
  const RECT rect{1, 1, 4, 3};
  EXPECT_EQ(FillRect(canvas.Dc(), &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
  EXPECT_EQ(canvas.Art(), "......|.###..|.###..|......");
  // Rectangles past the edges are cut; reversed ones are empty.
  const RECT past{-5, -5, 2, 100};
  const RECT reversed{5, 3, 4, 0};
  FillRect(canvas.Dc(), &past, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  FillRect(canvas.Dc(), &reversed, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(canvas.Art(), "##....|####..|####..|##....");
  EXPECT_EQ(FillRect(canvas.Dc(), &rect, nullptr), 0);
}

TEST(Fills, WholeBytesAndPartialBytesAlike) {
  Canvas canvas(40, 1);
  const RECT rect{3, 0, 37, 1};
  FillRect(canvas.Dc(), &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(canvas.MarkedBounds().left, 3);
  EXPECT_EQ(canvas.MarkedBounds().right, 37);
  EXPECT_EQ(canvas.Marked().size(), 34u);
}

TEST(InflateRect, ShrinksASlotByOnePixel) {
  RECT slot{4, 32, 36, 64};
  ASSERT_TRUE(InflateRect(&slot, -1, -1));
  ExpectRect(slot, RECT{5, 33, 35, 63});
  EXPECT_FALSE(InflateRect(nullptr, 1, 1));
}

TEST(Ellipses, TouchEveryEdgeOfTheirBoxAndNothingPast) {
  const RECT boxes[] = {{1, 1, 23, 23}, {2, 3, 9, 6}, {0, 0, 2, 2}, {3, 1, 4, 20}, {5, 5, 30, 8}};
  for (const RECT& box : boxes) {
    SCOPED_TRACE(::testing::Message()
                 << box.left << "," << box.top << "," << box.right << "," << box.bottom);
    Canvas canvas(32, 32);
    Ellipse(canvas.Dc(), box.left, box.top, box.right, box.bottom);
    ExpectRect(canvas.MarkedBounds(), box);
    // Symmetric about the box's centre.
    for (auto [x, y] : canvas.Marked()) {
      EXPECT_EQ(canvas.At(box.left + box.right - 1 - x, y), kBlack);
      EXPECT_EQ(canvas.At(x, box.top + box.bottom - 1 - y), kBlack);
    }
  }
  // A reversed box is the same box.
  Canvas a(16, 16);
  Canvas b(16, 16);
  Ellipse(a.Dc(), 2, 3, 13, 11);
  Ellipse(b.Dc(), 13, 11, 2, 3);
  EXPECT_EQ(a.Art(), b.Art());
}

TEST(Ellipses, OutlineInThePenInsideInTheBrush) {
  // Default state: black pen, white brush. A closed one-pixel outline: the
  // middle stays white and cannot reach the corners through white pixels.
  Canvas canvas(24, 24);
  const RECT black{0, 0, 24, 24};
  FillRect(canvas.Dc(), &black, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  Ellipse(canvas.Dc(), 1, 1, 23, 23);
  EXPECT_EQ(canvas.At(12, 12), kWhite);
  EXPECT_EQ(canvas.At(0, 0), kBlack);
  EXPECT_EQ(canvas.At(2, 2), kBlack);  // outside the circle: untouched
  // Flood the inside: it must stay inside the box.
  std::vector<std::pair<int, int>> stack{{12, 12}};
  std::set<std::pair<int, int>> seen;
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    stack.pop_back();
    if (x < 0 || y < 0 || x >= 24 || y >= 24 || canvas.At(x, y) != kWhite ||
        !seen.insert({x, y}).second) {
      continue;
    }
    ASSERT_TRUE(x > 1 && y > 1 && x < 22 && y < 22) << "outline open at " << x << "," << y;
    stack.insert(stack.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
  }
}

TEST(Ellipses, NestedOutlinesFormASolidMark) {
  // The picker's selection mark: for a row height h, k = (h - 3) / 2 outlines,
  // each one pixel inside the previous one, make a solid disc; for h = 13 it
  // is 9 pixels across, x 3 to 11.
  for (int h : {27, 18, 13, 10, 9, 7, 6}) {
    SCOPED_TRACE(h);
    Canvas canvas(32, 48);
    const int k = (h - 3) / 2;
    for (int i = 0; i < k; ++i) {
      Ellipse(canvas.Dc(), 3 + i, 12 + i, h - 1 - i, 8 + h - i);
    }
    const RECT bounds = canvas.MarkedBounds();
    ExpectRect(bounds, RECT{3, 12, h - 1, 8 + h});
    // Every row and every column of the mark is one unbroken run.
    for (int y = bounds.top; y < bounds.bottom; ++y) {
      int first = -1;
      int last = -1;
      int count = 0;
      for (int x = bounds.left; x < bounds.right; ++x) {
        if (canvas.At(x, y) == kBlack) {
          first = first < 0 ? x : first;
          last = x;
          ++count;
        }
      }
      EXPECT_EQ(count, last - first + 1) << "row " << y << ": " << canvas.Art();
    }
  }
}

// The home screen's drive pie for a slot whose right edge is X = 36, in a
// 40 × 64 canvas: circle, then the grey sector for `fraction`.
void DrivePie(Canvas& canvas, double fraction) {
  const int X = 36;
  const int cx = X - 16;
  const int cy = 45;
  const double theta = 2 * std::min(fraction, 0.98) * 3.141592;
  const int ex = cx + static_cast<int>(std::cos(theta) * 11);
  const int sinPart = static_cast<int>(std::sin(theta) * 11);
  const int ey = sinPart == 0 ? cy - 1 : cy - sinPart;
  HDC dc = canvas.Dc();
  HPEN pen = CreatePen(PS_SOLID, 1, kGrey);
  HBRUSH brush = CreateSolidBrush(kGrey);
  const HGDIOBJ oldPen = SelectObject(dc, pen);
  Ellipse(dc, X - 27, 34, X - 5, 56);
  const HGDIOBJ oldBrush = SelectObject(dc, brush);
  Pie(dc, X - 27, 34, X - 5, 56, X - 5, 45, ex, ey);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
}

TEST(Pies, QuarterCoversTheUpperRightQuarter) {
  Canvas canvas(40, 64);
  DrivePie(canvas, 0.25);
  ExpectRect(canvas.MarkedBounds(), RECT{9, 34, 31, 56});  // the circle's box
  const int cx = 20;
  const int cy = 45;
  // Inside the quarter: the grey brush's checkerboard; elsewhere inside the
  // circle: white.
  for (int d = 2; d <= 5; ++d) {
    const int x = cx + d;
    const int y = cy - d - 1;
    EXPECT_EQ(canvas.At(x, y), ((x + y) % 2 == 0) ? kBlack : kWhite) << x << "," << y;
    EXPECT_EQ(canvas.At(cx - d - 1, cy - d - 1), kWhite);
    EXPECT_EQ(canvas.At(cx + d, cy + d), kWhite);
    EXPECT_EQ(canvas.At(cx - d - 1, cy + d), kWhite);
  }
  // The radials are drawn in the grey pen, which is black: along the row just
  // above the centre and the column just right of it.
  for (int d = 2; d <= 8; ++d) {
    EXPECT_EQ(canvas.At(cx + d, cy - 1), kBlack) << d;
    EXPECT_EQ(canvas.At(cx, cy - d), kBlack) << d;
  }
}

TEST(Pies, NearlyFullLeavesAThinWedgeBelowThreeOClock) {
  Canvas canvas(40, 64);
  DrivePie(canvas, 1.0);
  EXPECT_EQ(canvas.At(28, 45), kWhite);  // just below three o'clock: the missing 2 %
  EXPECT_NE(canvas.At(27, 44), kWhite);  // just above it: in the pie
  EXPECT_NE(canvas.At(14, 50), kWhite);  // the rest of the turn
}

TEST(Pies, EmptyDriveShowsAVisibleSliverAboveThreeOClock) {
  Canvas circle(40, 64);
  Canvas pie(40, 64);
  DrivePie(pie, 0.0);
  {
    HPEN pen = CreatePen(PS_SOLID, 1, kGrey);
    const HGDIOBJ old = SelectObject(circle.Dc(), pen);
    Ellipse(circle.Dc(), 9, 34, 31, 56);
    SelectObject(circle.Dc(), old);
    DeleteObject(pen);
  }
  int extra = 0;
  for (auto [x, y] : pie.Marked()) {
    if (circle.At(x, y) == kWhite) {
      ++extra;
      EXPECT_LT(y, 45);
      EXPECT_GT(x, 20);
    }
  }
  EXPECT_GT(extra, 2);
}

TEST(GreyRule, OneBitSurfacesShowOnlyBlackAndWhite) {
  const struct {
    COLORREF colour;
    const char* brushArt;  // a 4 × 2 fill
    const char* penArt;    // a 4-pixel line on row 0
  } cases[] = {
      {kGrey, "#.#.|.#.#", "####|...."},
      {RGB(100, 100, 100), "#.#.|.#.#", "####|...."},
      {RGB(192, 192, 192), "....|....", "....|...."},
      {RGB(64, 64, 64), "####|####", "####|...."},
      {RGB(255, 0, 0), "####|####", "####|...."},
      {RGB(0, 255, 0), "....|....", "....|...."},
      {kBlack, "####|####", "####|...."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.colour);
    Canvas fill(4, 2);
    HBRUSH brush = CreateSolidBrush(c.colour);
    const RECT all{0, 0, 4, 2};
    FillRect(fill.Dc(), &all, brush);
    DeleteObject(brush);
    EXPECT_EQ(fill.Art(), c.brushArt);

    Canvas line(4, 2);
    HPEN pen = CreatePen(PS_SOLID, 1, c.colour);
    const HGDIOBJ old = SelectObject(line.Dc(), pen);
    Line(line.Dc(), 0, 0, 4, 0);
    SelectObject(line.Dc(), old);
    DeleteObject(pen);
    EXPECT_EQ(line.Art(), c.penArt);
  }
  // A 24-bit surface keeps the real colour.
  Canvas colour(2, 1, 24);
  HBRUSH brush = CreateSolidBrush(kGrey);
  const RECT all{0, 0, 2, 1};
  FillRect(colour.Dc(), &all, brush);
  DeleteObject(brush);
  EXPECT_EQ(colour.At(1, 0), kGrey);
}

TEST(Blits, CopyBlackAndWhitePixelsAlike) {
  // An icon with white pixels lands on a black area: its white stays white.
  Canvas icon(3, 2);
  SetPixel(icon.Dc(), 1, 0, kBlack);
  SetPixel(icon.Dc(), 0, 1, kBlack);
  Canvas canvas(6, 4);
  const RECT black{0, 0, 6, 4};
  FillRect(canvas.Dc(), &black, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_TRUE(BitBlt(canvas.Dc(), 2, 1, 3, 2, icon.Dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(canvas.Art(), "######|##.#.#|###..#|######");
  // Clipped at the destination's edges and at the source's.
  EXPECT_TRUE(BitBlt(canvas.Dc(), -1, 3, 3, 2, icon.Dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(canvas.Art(), "######|##.#.#|###..#|#.####");
  EXPECT_TRUE(BitBlt(canvas.Dc(), 4, 0, 3, 1, icon.Dc(), 1, 1, SRCCOPY));
  EXPECT_EQ(canvas.Art(), "####..|##.#.#|###..#|#.####");
  // Only plain copies are offered.
  EXPECT_FALSE(BitBlt(canvas.Dc(), 0, 0, 3, 2, icon.Dc(), 0, 0, 0x008800C6));
  EXPECT_FALSE(BitBlt(canvas.Dc(), 0, 0, 3, 2, nullptr, 0, 0, SRCCOPY));
}

TEST(Blits, OverlappingCopyWithinOneSurface) {
  Canvas canvas(5, 1);
  SetPixel(canvas.Dc(), 0, 0, kBlack);
  SetPixel(canvas.Dc(), 2, 0, kBlack);
  BitBlt(canvas.Dc(), 1, 0, 4, 1, canvas.Dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(canvas.Art(), "##.#.");
}

TEST(Blits, AcrossDepths) {
  Canvas colour(3, 1, 24);
  SetPixel(colour.Dc(), 0, 0, RGB(200, 10, 10));
  SetPixel(colour.Dc(), 1, 0, RGB(10, 220, 10));
  SetPixel(colour.Dc(), 2, 0, kBlack);
  Canvas mono(3, 1);
  BitBlt(mono.Dc(), 0, 0, 3, 1, colour.Dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(mono.Art(), "#.#");
  Canvas back(3, 1, 24);
  BitBlt(back.Dc(), 0, 0, 3, 1, mono.Dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(back.Art(), "#.#");
}

TEST(Stretch, OnePixelFillsTheWholeBlock) {
  Canvas dot(1, 1);
  SetPixel(dot.Dc(), 0, 0, kBlack);
  Canvas canvas(8, 4);
  EXPECT_TRUE(StretchBlt(canvas.Dc(), 0, 0, 8, 4, dot.Dc(), 0, 0, 1, 1, SRCCOPY));
  EXPECT_EQ(canvas.Marked().size(), 32u);
  // The blank picture of a fresh surface is one white pixel.
  HDC fresh = CreateCompatibleDC(nullptr);
  StretchBlt(canvas.Dc(), 0, 0, 8, 4, fresh, 0, 0, 1, 1, SRCCOPY);
  DeleteDC(fresh);
  EXPECT_TRUE(canvas.Marked().empty());
}

TEST(Stretch, DoublesShrinksAndMirrors) {
  Canvas source(3, 2);
  SetPixel(source.Dc(), 0, 0, kBlack);
  SetPixel(source.Dc(), 2, 1, kBlack);
  Canvas big(6, 4);
  StretchBlt(big.Dc(), 0, 0, 6, 4, source.Dc(), 0, 0, 3, 2, SRCCOPY);
  EXPECT_EQ(big.Art(), "##....|##....|....##|....##");
  Canvas small(3, 2);
  StretchBlt(small.Dc(), 0, 0, 3, 2, big.Dc(), 0, 0, 6, 4, SRCCOPY);
  EXPECT_EQ(small.Art(), source.Art());
  // A negative width turns the picture left to right.
  Canvas mirrored(3, 2);
  StretchBlt(mirrored.Dc(), 3, 0, -3, 2, source.Dc(), 0, 0, 3, 2, SRCCOPY);
  EXPECT_EQ(mirrored.Art(), "..#|#..");
}

TEST(Surfaces, DefaultStateAndResolution) {
  Canvas canvas(4, 4);
  HDC dc = canvas.Dc();
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 0);
  EXPECT_EQ(GetTextColor(dc), kBlack);
  EXPECT_EQ(GetBkColor(dc), kWhite);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkMode(dc, 7), 0);
  EXPECT_EQ(SetTextColor(dc, kWhite), kBlack);
  // Drawing on a bitmap selected out again leaves the surface's default
  // bitmap untouched.
  HDC fresh = CreateCompatibleDC(nullptr);
  EXPECT_TRUE(Ellipse(fresh, -5, -5, 5, 5));
  EXPECT_TRUE(LineTo(fresh, 5, 5));
  EXPECT_EQ(GetPixel(fresh, 0, 0), kWhite);
  DeleteDC(fresh);
}

TEST(MulDiv, RoundsToNearestWithHalvesAwayFromZero) {
  const struct {
    int a, b, c, result;
  } cases[] = {
      {54, 96, 72, 72},
      {13, 96, 72, 17},
      {22, 96, 72, 29},
      {10, 96, 72, 13},
      {3, 1, 2, 2},
      {-3, 1, 2, -2},
      {5, 1, -2, -3},
      {-5, -1, 2, 3},
      {1, 1, 3, 0},
      {2, 1, 3, 1},
      {1, 1, 0, -1},
      {INT_MAX, 2, 1, -1},
      {INT_MIN, 1, -1, -1},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN, 2, 2, INT_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << " " << c.b << " " << c.c;
  }
}

}  // namespace
