#include "clientkit/FittedText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/gdi/Gdi.h"

namespace clientkit {

namespace {

// The smallest height tried: below it no letter is legible.
constexpr int kSmallestHeight = 2;

// Step 1: every '&' doubled, so that the surface's prefix processing shows a
// literal '&' and underlines no letter.
std::string DoubleAmpersands(const char* text) {
  const std::size_t length = std::strlen(text);
  std::string doubled;
  doubled.reserve(2 * length + 1);
  for (std::size_t i = 0; i < length; ++i) {
    doubled += text[i];
    if (text[i] == '&') doubled += '&';
  }
  return doubled;
}

}  // namespace

void DrawFittedText(HDC surface, int left, int top, int right, int bottom, const char* text,
                    int fitCap) {
  if (text == nullptr) return;
  const std::string doubled = DoubleAmpersands(text);

  // 2. The template: every field of the font now selected into the surface.
  gdi::LOGFONTA description{};
  if (gdi::GetObjectA(gdi::GetCurrentObject(surface, OBJ_FONT), sizeof(description),
                      &description) != static_cast<int>(sizeof(description))) {
    return;  // no surface to draw on
  }
  description.lfWidth = 0;
  std::memset(description.lfFaceName, 0, sizeof(description.lfFaceName));
  std::strcpy(description.lfFaceName, "Arial");

  // 3. The start height, in pixels of the surface's vertical resolution. The
  // sizes are taken in 64 bits so that a rectangle reaching far outside the
  // canvas cannot overflow them.
  const std::int64_t height = static_cast<std::int64_t>(bottom) - top;
  const std::int64_t width = static_cast<std::int64_t>(right) - left;
  const int points = static_cast<int>(std::min<std::int64_t>(height, fitCap));
  const int start = gdi::MulDiv(points, gdi::GetDeviceCaps(surface, gdi::LOGPIXELSY), 72);

  // 4. From the start height down: the first height that fits is drawn.
  for (int cell = start; cell >= kSmallestHeight; --cell) {
    description.lfHeight = cell;
    HFONT font = gdi::CreateFontIndirectA(&description);
    HGDIOBJ previous = gdi::SelectObject(surface, font);
    RECT measured{left, top, right, bottom};
    gdi::DrawTextA(surface, doubled.c_str(), -1, &measured, gdi::DT_CALCRECT | gdi::DT_WORDBREAK);
    const bool fits = static_cast<std::int64_t>(measured.bottom) - measured.top <= height &&
                      static_cast<std::int64_t>(measured.right) - measured.left <= width;
    if (fits) {
      RECT box{left, top, right, bottom};
      gdi::DrawTextA(surface, doubled.c_str(), -1, &box, gdi::DT_WORDBREAK);
    }
    if (previous != nullptr) gdi::SelectObject(surface, previous);
    gdi::DeleteObject(font);
    if (fits) return;
  }
}

}  // namespace clientkit
