#include "platform/gdi/internal/TitleTab.h"

#include <algorithm>

#include "platform/gdi/internal/PixelFont.h"

namespace gdi {

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kLetterTop = 1;

}  // namespace

void DrawTitleTab(Bitmap& canvas, std::string_view name, int tabWidth) {
  // Step 1: the black tab, narrower by one pixel per row.
  for (int y = 0; y < kTitleTabRows && y < canvas.Height(); ++y) {
    const int right = std::min(tabWidth - y, canvas.Width());
    for (int x = 0; x < right; ++x) canvas.SetPixel(x, y, kBlack);
  }
  // Step 2: the name, centred on the tab's middle letter row so that the
  // slant leaves black on both sides of it.
  const int middleRowWidth = tabWidth - (kLetterTop + PixelFont::kHeight / 2);
  const int left = std::max(1, (middleRowWidth - PixelFont::TextWidth(name)) / 2);
  PixelFont::Draw(name, left, kLetterTop, [&canvas](int x, int y) {
    if (x >= 0 && y >= 0 && x < canvas.Width() && y < canvas.Height()) {
      canvas.SetPixel(x, y, kWhite);
    }
  });
}

Bitmap TitleTabBackground(std::string_view name, int tabWidth) {
  std::optional<Bitmap> canvas = Bitmap::Create(kCanvasWidth, kCanvasHeight, 1);
  canvas->Fill(kWhite);
  DrawTitleTab(*canvas, name, tabWidth);
  return std::move(*canvas);
}

}  // namespace gdi
