#include "apps/halvent/PieGeometry.h"

#include <algorithm>
#include <cmath>

namespace halvent {

PieGeometry PieFor(int right, double usedFraction) {
  // Step 1: the slot (right - 32, 32, right, 64) shrunk by a pixel; the pie
  // fills its upper part: left right - 30, top 34, right right - 2, bottom 56.
  const int left = right - 30;
  const int top = 34;
  const int width = (right - 2) - left;              // 28
  const int bottom = 63 + (top - 63) * 12 / 50 - 1;  // 56
  const int height = bottom - top;                   // 22
  const int cx = left + width / 2;                   // right - 16
  const int cy = top + height / 2;                   // 45
  const int radius = std::min(width, height) / 2;    // 11

  // Step 2: the end radial.
  const double theta = 2 * std::min(usedFraction, 0.98) * 3.141592;
  const int dx = static_cast<int>(std::cos(theta) * radius);
  const int dy = static_cast<int>(std::sin(theta) * radius);

  PieGeometry pie{};
  pie.square = RECT{cx - radius, cy - radius, cx + radius, cy + radius};
  pie.start = POINT{cx + radius, cy};
  pie.end = POINT{cx + dx, dy == 0 ? cy - 1 : cy - dy};
  return pie;
}

int LoadBarLastTick(int load) {
  const int n = static_cast<int>(load * 127.0 / 100.0);
  if (n <= 0) {
    return 0;
  }
  int x = 2;
  while (x < n && x < 126) {
    x += 2;
  }
  return x;
}

}  // namespace halvent
