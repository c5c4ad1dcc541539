#pragma once
// A font face realised at one size: its cell metrics, the advance width of
// each character and its glyph as one bit per pixel. Advances and glyphs are
// computed once and kept, so that realising the same size again (text
// fitting tries dozens of sizes per string, frame after frame) costs a lookup.
// Safe to use from several threads.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/gdi/internal/TextLayout.h"

struct FT_SizeRec_;

namespace gdi {

class FontFace;

// A glyph's pixels: `rows` rows of `width` pixels, one bit each, most
// significant bit first, `pitch` bytes per row. `left` is the offset from the
// pen position to the first column, `top` the distance from the baseline up
// to the first row.
struct GlyphBitmap {
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  int pitch = 0;
  std::vector<std::uint8_t> bits;

  bool At(int x, int y) const { return (bits[y * pitch + x / 8] >> (7 - x % 8)) & 1; }
};

// How big the font is asked to be: a positive value is the character cell
// height (ascent plus descent, internal leading included), a negative one
// the em height, both in pixels.
struct FontSize {
  int value = 0;
};

struct FontMetrics {
  int height = 0;   // the cell: one line of text
  int ascent = 0;   // cell top to baseline
  int descent = 0;  // baseline to cell bottom
  int ppem = 0;     // the em square the glyphs are rendered at
  int averageCharWidth = 0;
  int maxCharWidth = 0;
  int underlineOffset = 0;  // first underline row, counted down from the baseline
  int underlineThickness = 1;
};

class SizedFont {
 public:
  // Realises `face` at `size`; null when the size is not a usable one (zero)
  // or FreeType refuses it. A bitmap face is realised at its own size.
  static std::shared_ptr<SizedFont> Create(const FontFace& face, FontSize size);
  ~SizedFont();
  SizedFont(const SizedFont&) = delete;
  SizedFont& operator=(const SizedFont&) = delete;

  const FontMetrics& Metrics() const { return m_metrics; }

  // The advance width in pixels of each of `chars` into `out` (same length).
  void Advances(std::span<const LaidChar> chars, std::span<int> out) const;

  // The glyph of `ch`; the font's missing-glyph shape for a character it
  // lacks. Never null.
  std::shared_ptr<const GlyphBitmap> Glyph(char32_t ch) const;

 private:
  SizedFont(const FontFace& face, FT_SizeRec_* size);
  static std::shared_ptr<SizedFont> CreateBitmapSize(const FontFace& face, FT_SizeRec_* size);
  int AdvanceLocked(char32_t ch) const;

  const FontFace& m_face;
  FT_SizeRec_* m_size;
  FontMetrics m_metrics;
  // Guarded by the face's mutex.
  mutable std::array<std::int16_t, 256> m_latin1Advances;
  mutable std::unordered_map<char32_t, int> m_otherAdvances;
  mutable std::unordered_map<char32_t, std::shared_ptr<const GlyphBitmap>> m_glyphs;
  mutable std::size_t m_glyphBytes = 0;
};

}  // namespace gdi
