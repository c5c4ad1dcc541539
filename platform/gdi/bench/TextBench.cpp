// Realising fonts and measuring a string at every height from 70 down to 2,
// the way text fitting scans for the largest height that fits: one font
// object created, selected, used to measure, deselected and deleted per
// height.

#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Text.h"
#include "platform/gdi/internal/FontCache.h"

namespace {

using namespace gdi;

constexpr const char* kTitle = "Radio One - The Long Song Title With Many Words (Live) 2024";
constexpr const char* kTime = "12:34:56";

struct Surface {
  Surface() {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(128, 64, 1, 1, nullptr);
    old = SelectObject(dc, bitmap);
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

// One scan over every height; returns the number of heights that fit so the
// work cannot be optimised away.
int ScanHeights(HDC dc, const char* text, RECT box) {
  LOGFONTA lf = SystemFontDescription();
  std::strcpy(lf.lfFaceName, "Arial");
  lf.lfWidth = 0;
  int fits = 0;
  for (int h = 70; h >= 2; --h) {
    lf.lfHeight = h;
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    RECT r = box;
    DrawTextA(dc, text, -1, &r, DT_WORDBREAK | DT_CALCRECT);
    if (r.bottom - r.top <= box.bottom - box.top && r.right - r.left <= box.right - box.left) {
      ++fits;
    }
    SelectObject(dc, old);
    DeleteObject(font);
  }
  return fits;
}

// Runs first: the process's cache is still empty, so this is the cost of
// realising 69 sizes and loading the title's glyphs at each.
void BM_ScanTitleColdCache(benchmark::State& state) {
  Surface s;
  for (auto _ : state) benchmark::DoNotOptimize(ScanHeights(s.dc, kTitle, {0, 20, 128, 58}));
}
BENCHMARK(BM_ScanTitleColdCache)->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_ScanTitle(benchmark::State& state) {
  Surface s;
  for (auto _ : state) benchmark::DoNotOptimize(ScanHeights(s.dc, kTitle, {0, 20, 128, 58}));
}
BENCHMARK(BM_ScanTitle)->Unit(benchmark::kMicrosecond);

void BM_ScanTime(benchmark::State& state) {
  Surface s;
  for (auto _ : state) benchmark::DoNotOptimize(ScanHeights(s.dc, kTime, {64, 0, 128, 32}));
}
BENCHMARK(BM_ScanTime)->Unit(benchmark::kMicrosecond);

// Drawing the time at the height that fits its box, after the scan found it.
void BM_DrawTime(benchmark::State& state) {
  Surface s;
  HFONT font = CreateFontA(26, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(s.dc, font);
  for (auto _ : state) {
    RECT r{64, 0, 128, 32};
    benchmark::DoNotOptimize(DrawTextA(s.dc, kTime, -1, &r, DT_WORDBREAK));
  }
  SelectObject(s.dc, old);
  DeleteObject(font);
}
BENCHMARK(BM_DrawTime)->Unit(benchmark::kMicrosecond);

}  // namespace
