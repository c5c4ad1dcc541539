// DrawTextA: measuring and drawing word-wrapped text on a surface.

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Text.h"
#include "platform/gdi/internal/DeviceContext.h"
#include "platform/gdi/internal/FontObject.h"
#include "platform/gdi/internal/ObjectTable.h"
#include "platform/gdi/internal/Paint.h"
#include "platform/gdi/internal/Painter.h"
#include "platform/gdi/internal/TextLayout.h"
#include "platform/gdi/internal/Utf8.h"

namespace gdi {

namespace {

// The description of the surface's font; the system font's when none is
// selected.
LOGFONTA SurfaceFont(const DeviceContext& surface) {
  if (const auto* font = Lookup<FontObject>(surface.Font())) return font->Description();
  return SystemFontDescription();
}

// base + delta, pinned to the range of a coordinate: rectangles may lie
// anywhere, even reach past the ends of that range, and text far outside the
// surface must neither wrap around nor land on it.
LONG Offset(LONG base, long long delta) {
  return static_cast<LONG>(std::clamp<long long>(static_cast<long long>(base) + delta,
                                                 std::numeric_limits<LONG>::min(),
                                                 std::numeric_limits<LONG>::max()));
}

}  // namespace

int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
  DeviceContext* surface = LookupSurface(dc);
  if (surface == nullptr || text == nullptr || rect == nullptr) return 0;
  const LOGFONTA description = SurfaceFont(*surface);
  const std::shared_ptr<const SizedFont> font = RealiseFont(description);
  if (!font) return 0;
  const FontMetrics& metrics = font->Metrics();

  // Step 1: characters after prefix processing, and their advances.
  const std::string_view bytes(text,
                               count < 0 ? std::strlen(text) : static_cast<std::size_t>(count));
  const std::vector<LaidChar> chars = ApplyPrefixes(
      DecodeUtf8(bytes), (format & DT_NOPREFIX) != 0 ? PrefixMode::kLiteral : PrefixMode::kProcess);
  std::vector<int> advances(chars.size());
  font->Advances(chars, advances);

  // Step 2: the lines.
  const WrapMode wrap =
      (format & DT_WORDBREAK) != 0 ? WrapMode::kWordBreak : WrapMode::kLineBreaksOnly;
  const LONG maxWidth = Offset(rect->right, -static_cast<long long>(rect->left));
  const std::vector<TextLine> lines = BreakLines(chars, advances, wrap, maxWidth);
  const int height = static_cast<int>(lines.size()) * metrics.height;

  // Step 3: measuring changes only the right and bottom edges.
  if ((format & DT_CALCRECT) != 0) {
    int width = 0;
    for (const TextLine& line : lines) width = std::max(width, line.width);
    rect->right = Offset(rect->left, width);
    rect->bottom = Offset(rect->top, height);
    return height;
  }

  // Step 4: draw line by line; the surface cuts everything to its bitmap
  // and, unless DT_NOCLIP, to the rectangle.
  std::optional<Painter> painter = surface->MakePainter((format & DT_NOCLIP) != 0 ? nullptr : rect);
  if (!painter) return height;
  const RECT clip = painter->Clip();
  const bool underlineAll = description.lfUnderline != 0;
  const Paint ink = Paint::ForText(painter->Target(), surface->TextColour());
  const Paint background = Paint::ForText(painter->Target(), surface->BkColour());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TextLine& line = lines[i];
    const long long top =
        static_cast<long long>(rect->top) + static_cast<long long>(i) * metrics.height;
    if (top >= clip.bottom) break;
    if (top + metrics.height <= clip.top) continue;
    // From here on the line's rows lie within the clip, so they fit a LONG;
    // its columns are placed in 64 bits and only those that meet the clip are
    // drawn.
    const auto row = static_cast<LONG>(top);
    if (surface->BkMode() == OPAQUE) {
      painter->FillRect(RECT{rect->left, row, Offset(rect->left, line.width), row + metrics.height},
                        background);
    }
    const LONG baseline = row + metrics.ascent;
    // How far a glyph's pixels may reach beyond its advance on either side:
    // generously more than any overhang of the face.
    const long long reach = 2LL * (metrics.height + metrics.maxCharWidth);
    long long x = rect->left;
    for (std::size_t k = line.begin; k < line.end; x += advances[k], ++k) {
      if (x + advances[k] + reach <= clip.left || x - reach >= clip.right) {
        continue;  // nothing of this character can reach the clip
      }
      const auto pen = static_cast<LONG>(x);
      const std::shared_ptr<const GlyphBitmap> glyph = font->Glyph(chars[k].ch);
      if (glyph->rows > 0 && glyph->width > 0) {
        painter->Mask(pen + glyph->left, baseline - glyph->top, glyph->bits.data(), glyph->pitch,
                      glyph->width, glyph->rows, ink);
      }
      if (chars[k].underline || underlineAll) {
        const LONG under = baseline + metrics.underlineOffset;
        painter->FillRect(RECT{pen, under, pen + advances[k], under + metrics.underlineThickness},
                          ink);
      }
    }
  }
  return height;
}

}  // namespace gdi
