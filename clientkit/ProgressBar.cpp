#include "clientkit/ProgressBar.h"

#include "platform/gdi/Gdi.h"

namespace clientkit {

namespace {

constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr int kTop = 58;
constexpr int kBottom = 63;
constexpr int kRight = 127;
constexpr int kLastTick = 124;

}  // namespace

void DrawProgressBar(HDC surface, int extent) {
  // The surface's white brush is selected while the bar is drawn, as the
  // clients' screens expect the brush state to come back unchanged.
  HGDIOBJ oldBrush = gdi::SelectObject(surface, gdi::GetStockObject(gdi::WHITE_BRUSH));

  // 1. The outline: every pixel of the rectangle's border.
  for (int x = 0; x <= kRight; ++x) {
    gdi::SetPixel(surface, x, kTop, kInk);
    gdi::SetPixel(surface, x, kBottom, kInk);
  }
  for (int y = kTop; y <= kBottom; ++y) {
    gdi::SetPixel(surface, 0, y, kInk);
    gdi::SetPixel(surface, kRight, y, kInk);
  }

  // 2. Ticks of two pixels, each drawn while the previous column is still
  // short of the filled length and of the last tick.
  for (int x = 2; x - 2 < extent && x - 2 < kLastTick; x += 2) {
    gdi::SetPixel(surface, x, 60, kInk);
    gdi::SetPixel(surface, x, 61, kInk);
  }

  if (oldBrush != nullptr) {
    gdi::SelectObject(surface, oldBrush);
  }
}

}  // namespace clientkit
