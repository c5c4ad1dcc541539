#include "clientkit/ProgressBar.h"

#include "platform/gdi/Gdi.h"

namespace clientkit {

namespace {

constexpr int kLeft = 0;
constexpr int kTop = 58;
constexpr int kRight = 127;
constexpr int kBottom = 63;
// The two rows of a tick: a line from row 60 up to, not including, row 62.
constexpr int kTickTop = 60;
constexpr int kTickEnd = 62;
// No tick is drawn after the one at this column: the next would touch the
// outline's right side.
constexpr int kLastTick = 124;

}  // namespace

void DrawProgressBar(HDC surface, int extent) {
  // The white brush is selected while the bar is drawn and the caller's brush
  // given back afterwards; the lines are drawn in the surface's pen.
  HGDIOBJ previousBrush = gdi::SelectObject(surface, gdi::GetStockObject(gdi::WHITE_BRUSH));

  // 1. The outline. A line leaves out its end point, which the next line
  // starts from, so the four lines set every pixel of the border once.
  gdi::MoveToEx(surface, kLeft, kTop, nullptr);
  gdi::LineTo(surface, kRight, kTop);
  gdi::LineTo(surface, kRight, kBottom);
  gdi::LineTo(surface, kLeft, kBottom);
  gdi::LineTo(surface, kLeft, kTop);

  // 2. The ticks in the even columns, each drawn while the column before it
  // (0 for the first) is still short of the filled length and of the last
  // tick's column.
  for (int x = 2, previous = 0; previous < extent && previous < kLastTick; previous = x, x += 2) {
    gdi::MoveToEx(surface, x, kTickTop, nullptr);
    gdi::LineTo(surface, x, kTickEnd);
  }

  if (previousBrush != nullptr) gdi::SelectObject(surface, previousBrush);
}

}  // namespace clientkit
