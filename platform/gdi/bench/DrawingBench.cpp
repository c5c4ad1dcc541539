// The drawing part of the home screen's clock frame, composed as the program
// composes it every second: background read from its BMP bytes, load bar,
// four drive slots with circle and pie, and the picture written back as a
// BMP file (the picture object's persisted form). Text is left out: it has
// its own benchmark.

#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/gdi/BmpFile.h"
#include "platform/gdi/Gdi.h"

namespace {

using namespace gdi;

// Builds the background once: a white 128×64 one-bit picture with a black tab that is 40 pixels
// wide on row 0 and shrinks by one pixel per row to 32 pixels on row 8.
std::vector<std::uint8_t> Background() {
  auto bitmap = Bitmap::Create(128, 64, 1);
  bitmap->Fill(RGB(255, 255, 255));
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 40 - y; ++x) {
      bitmap->SetPixel(x, y, RGB(0, 0, 0));
    }
  }
  return WriteBmp(*bitmap);
}

// Moves the current position and then draws, so later LineTo calls continue from (x1, y1).
void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// Clears a 32×32 slot ending at X, inset by one pixel, then draws a circle of radius 11 centred on
// (X-16, 45) and a grey pie inside it.
void DriveSlot(HDC dc, int X, double fraction) {
  RECT slot{X - 32, 32, X, 64};
  InflateRect(&slot, -1, -1);
  FillRect(dc, &slot, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const int cx = X - 16;
  const int cy = 45;
  // Capping the fraction at 0.98 keeps the end angle short of a full turn, so the end radial does
  // not land on the start radial at (X-5, 45).
  const double theta = 2 * std::min(fraction, 0.98) * 3.141592;
  const int ex = cx + static_cast<int>(std::cos(theta) * 11);
  // Screen y grows downward, so the end point sits at cy - s. When the sine truncates to 0, the
  // end point is moved one row up instead.
  const int s = static_cast<int>(std::sin(theta) * 11);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HBRUSH brush = CreateSolidBrush(RGB(128, 128, 128));
  const HGDIOBJ oldPen = SelectObject(dc, pen);
  Ellipse(dc, X - 27, 34, X - 5, 56);
  const HGDIOBJ oldBrush = SelectObject(dc, brush);
  Pie(dc, X - 27, 34, X - 5, 56, X - 5, 45, ex, s == 0 ? cy - 1 : cy - s);
  // Both objects are deselected before DeleteObject, because the created pen and brush are deleted
  // right after.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  DeleteObject(brush);
}

void BM_ClockFrameDrawing(benchmark::State& state) {
  const std::vector<std::uint8_t> background = Background();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    HDC dc = CreateCompatibleDC(nullptr);
    // Each iteration decodes the BMP bytes again, so every frame starts from a fresh background
    // and the parse cost is part of the timing.
    HBITMAP bitmap = CreateBitmapHandle(std::move(*ReadBmp(background).bitmap));
    const HGDIOBJ old = SelectObject(dc, bitmap);
    // Draws the load bar's outline from (0, 26) to (127, 31) as one connected path.
    Line(dc, 0, 26, 127, 26);
    LineTo(dc, 127, 31);
    LineTo(dc, 0, 31);
    LineTo(dc, 0, 26);
    // Draws a tick every two pixels, from x = 2 to x = 80.
    for (int x = 2; x <= 80; x += 2) {
      Line(dc, x, 28, x, 30);
    }
    for (int i = 0; i < 4; ++i) {
      // The four slots end at X = 36, 68, 100 and 132 and are filled to 0.2, 0.4, 0.6 and 0.8.
      DriveSlot(dc, 36 + 32 * i, 0.2 + 0.2 * i);
    }
    std::vector<std::uint8_t> picture = WriteBmp(*BitmapOf(bitmap));
    benchmark::DoNotOptimize(picture.data());
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
}
BENCHMARK(BM_ClockFrameDrawing);

void BM_Pie(benchmark::State& state) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(128, 64, 1, 1, nullptr);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    // Uses the same geometry as the first drive slot (X = 36): a box from (9, 34) to (31, 56),
    // starting at (31, 45) and ending at (20, 34).
    Pie(dc, 9, 34, 31, 56, 31, 45, 20, 34);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}
BENCHMARK(BM_Pie);

void BM_StretchCanvasToWindow(benchmark::State& state) {
  HDC canvas = CreateCompatibleDC(nullptr);
  HBITMAP small = CreateBitmap(128, 64, 1, 1, nullptr);
  const HGDIOBJ oldSmall = SelectObject(canvas, small);
  HDC window = CreateCompatibleDC(nullptr);
  HBITMAP big = CreateCompatibleBitmap(nullptr, 271, 178);
  const HGDIOBJ oldBig = SelectObject(window, big);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    // Scales the 128×64 canvas by 1.5 into a 192×96 area of the window at (40, 36).
    StretchBlt(window, 40, 36, 192, 96, canvas, 0, 0, 128, 64, SRCCOPY);
  }
  SelectObject(canvas, oldSmall);
  SelectObject(window, oldBig);
  DeleteDC(canvas);
  DeleteDC(window);
  DeleteObject(small);
  DeleteObject(big);
}
BENCHMARK(BM_StretchCanvasToWindow);

}  // namespace
