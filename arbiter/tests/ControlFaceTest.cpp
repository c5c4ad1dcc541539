#include <gtest/gtest.h>

#include <utility>

#include "arbiter/internal/ControlFace.h"
#include "platform/gdi/Gdi.h"
#include "testing/TestCanvas.h"

namespace {

// The control's face on a small black one-bit surface: bounds (2, 1)-(14, 9).
class ControlFaceTest : public ::testing::Test {
 protected:
  bool Black(int x, int y) const { return m_canvas.Black(x, y); }

  testing_env::TestCanvas m_canvas{16, 10, 1, testing_env::TestCanvas::kBlack};
  const HDC m_dc = m_canvas.Dc();
  const RECT m_bounds{2, 1, 14, 9};
};

TEST_F(ControlFaceTest, WhiteFillAndInscribedEllipseInsideTheBoundsOnly) {
  arbiter::DrawControlFace(m_dc, m_bounds);
  // Outside the bounds (right and bottom excluded) nothing changes.
  for (const auto& [x, y] : {std::pair{1, 4}, {14, 4}, {7, 0}, {7, 9}, {15, 9}}) {
    EXPECT_TRUE(Black(x, y)) << x << "," << y;
  }
  // The corners are only filled; the outline touches the middle of each side.
  for (const auto& [x, y] : {std::pair{2, 1}, {13, 1}, {2, 8}, {13, 8}}) {
    EXPECT_FALSE(Black(x, y)) << x << "," << y;
  }
  EXPECT_TRUE(Black(2, 4));
  EXPECT_TRUE(Black(13, 4));
  EXPECT_TRUE(Black(7, 1));
  EXPECT_TRUE(Black(7, 8));
  EXPECT_FALSE(Black(7, 4));  // the default white brush inside
}

TEST_F(ControlFaceTest, EllipseUsesTheSurfacesBrush) {
  gdi::SelectObject(m_dc, gdi::GetStockObject(gdi::BLACK_BRUSH));
  arbiter::DrawControlFace(m_dc, m_bounds);
  EXPECT_TRUE(Black(7, 4));
  EXPECT_FALSE(Black(2, 1));  // the fill is white whatever is selected
}

}  // namespace
