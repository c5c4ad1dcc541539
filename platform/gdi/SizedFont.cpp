#include "platform/gdi/internal/SizedFont.h"

#include <ft2build.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include "platform/gdi/internal/FontFace.h"

namespace gdi {

namespace {

// Glyphs are hinted for one bit per pixel: on a display without grey levels
// the hinted shapes are the legible ones, and their advances are whole pixels.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_MONO;

// Above this many bytes of cached glyph pixels per size, the cache starts
// over. Glyphs handed out stay valid (they are shared), so this only bounds
// memory for fonts asked for at absurd sizes.
constexpr std::size_t kGlyphBudget = 4u << 20;

// Heights beyond this are refused: nothing the suite draws is larger, and
// FreeType's 26.6 arithmetic must not overflow.
constexpr int kMaxPixels = 4096;

int Round26Dot6(FT_Pos v) {
  return static_cast<int>((v + 32) >> 6);
}

int Scale(int units, FT_Fixed scale) {
  return Round26Dot6(FT_MulFix(units, scale));
}

}  // namespace

std::shared_ptr<SizedFont> SizedFont::Create(const FontFace& face, FontSize size) {
  if (size.value == 0 || std::abs(size.value) > kMaxPixels) return nullptr;
  FT_Face ft = face.Face();
  FT_Size ftSize = nullptr;
  if (FT_New_Size(ft, &ftSize) != 0) return nullptr;
  FT_Activate_Size(ftSize);
  if (face.IsBitmap()) return CreateBitmapSize(face, ftSize);
  // A cell height asks for the real dimension (ascent plus descent); an em
  // height for the nominal size. Width 0 keeps the font's own aspect.
  FT_Size_RequestRec request{};
  request.type = size.value > 0 ? FT_SIZE_REQUEST_TYPE_REAL_DIM : FT_SIZE_REQUEST_TYPE_NOMINAL;
  request.height = static_cast<FT_Long>(std::abs(size.value)) * 64;
  if (FT_Request_Size(ft, &request) != 0) {
    FT_Done_Size(ftSize);
    return nullptr;
  }
  auto font = std::shared_ptr<SizedFont>(new SizedFont(face, ftSize));
  FontMetrics& m = font->m_metrics;
  const FT_Size_Metrics& sm = ftSize->metrics;
  m.ppem = sm.y_ppem;
  m.ascent = Scale(face.CellAscent(), sm.y_scale);
  m.descent = Scale(face.CellDescent(), sm.y_scale);
  if (size.value > 0) {
    // The cell is exactly the height asked for; the glyphs sit on the
    // baseline of the em square FreeType chose for it.
    m.height = size.value;
    m.ascent = std::clamp(m.ascent, 0, m.height);
    m.descent = m.height - m.ascent;
  } else {
    m.height = m.ascent + m.descent;
  }
  m.averageCharWidth = Scale(face.AverageCharWidth(), sm.x_scale);
  m.maxCharWidth = Scale(static_cast<int>(ft->max_advance_width), sm.x_scale);
  m.underlineThickness = std::max(1, Scale(ft->underline_thickness, sm.y_scale));
  // underline_position is the centre of the stroke, negative below the baseline.
  const double centre = -static_cast<double>(FT_MulFix(ft->underline_position, sm.y_scale)) / 64.0;
  m.underlineOffset =
      std::max(1, static_cast<int>(std::lround(centre - m.underlineThickness / 2.0)));
  return font;
}

std::shared_ptr<SizedFont> SizedFont::CreateBitmapSize(const FontFace& face, FT_SizeRec_* size) {
  // A bitmap face is drawn at its one size, whatever was asked: the cell is
  // the strike's height, the baseline where the font puts it.
  FT_Face ft = face.Face();
  if (FT_Select_Size(ft, 0) != 0) {
    FT_Done_Size(size);
    return nullptr;
  }
  auto font = std::shared_ptr<SizedFont>(new SizedFont(face, size));
  FontMetrics& m = font->m_metrics;
  const FT_Size_Metrics& sm = size->metrics;
  m.ppem = sm.y_ppem;
  m.height = ft->available_sizes[0].height;
  m.ascent = std::clamp(Round26Dot6(sm.ascender), 0, m.height);
  m.descent = m.height - m.ascent;
  m.averageCharWidth = ft->available_sizes[0].width;
  m.maxCharWidth = std::max(m.averageCharWidth, Round26Dot6(sm.max_advance));
  m.underlineOffset = std::min(1, m.descent);
  m.underlineThickness = 1;
  return font;
}

SizedFont::SizedFont(const FontFace& face, FT_SizeRec_* size) : m_face(face), m_size(size) {
  m_latin1Advances.fill(-1);
}

SizedFont::~SizedFont() {
  std::lock_guard lock(m_face.Mutex());
  FT_Done_Size(m_size);
}

int SizedFont::AdvanceLocked(char32_t ch) const {
  if (ch < m_latin1Advances.size() && m_latin1Advances[ch] >= 0) return m_latin1Advances[ch];
  if (ch >= m_latin1Advances.size()) {
    auto it = m_otherAdvances.find(ch);
    if (it != m_otherAdvances.end()) return it->second;
  }
  FT_Face ft = m_face.Face();
  FT_Activate_Size(m_size);
  int advance = 0;
  if (FT_Load_Glyph(ft, FT_Get_Char_Index(ft, ch), kLoadFlags) == 0) {
    advance = std::max(0, Round26Dot6(ft->glyph->advance.x));
  }
  if (ch < m_latin1Advances.size()) {
    m_latin1Advances[ch] = static_cast<std::int16_t>(std::min(advance, 0x7FFF));
  } else {
    m_otherAdvances.emplace(ch, advance);
  }
  return advance;
}

void SizedFont::Advances(std::span<const LaidChar> chars, std::span<int> out) const {
  std::lock_guard lock(m_face.Mutex());
  for (std::size_t i = 0; i < chars.size() && i < out.size(); ++i) {
    out[i] = AdvanceLocked(chars[i].ch);
  }
}

std::shared_ptr<const GlyphBitmap> SizedFont::Glyph(char32_t ch) const {
  std::lock_guard lock(m_face.Mutex());
  auto it = m_glyphs.find(ch);
  if (it != m_glyphs.end()) return it->second;

  auto glyph = std::make_shared<GlyphBitmap>();
  FT_Face ft = m_face.Face();
  FT_Activate_Size(m_size);
  if (FT_Load_Glyph(ft, FT_Get_Char_Index(ft, ch), kLoadFlags) == 0 &&
      FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO) == 0) {
    const FT_Bitmap& bm = ft->glyph->bitmap;
    glyph->left = ft->glyph->bitmap_left;
    glyph->top = ft->glyph->bitmap_top;
    glyph->width = static_cast<int>(bm.width);
    glyph->rows = static_cast<int>(bm.rows);
    glyph->pitch = std::abs(bm.pitch);
    glyph->bits.resize(static_cast<std::size_t>(glyph->pitch) * glyph->rows);
    // Rows are stored top-down whatever the sign of FreeType's pitch.
    for (int y = 0; y < glyph->rows; ++y) {
      const std::ptrdiff_t row = bm.pitch >= 0 ? y : glyph->rows - 1 - y;
      const unsigned char* src = bm.buffer + row * static_cast<std::ptrdiff_t>(glyph->pitch);
      std::memcpy(glyph->bits.data() + static_cast<std::size_t>(y) * glyph->pitch, src,
                  glyph->pitch);
    }
  }
  if (m_glyphBytes + glyph->bits.size() > kGlyphBudget) {
    m_glyphs.clear();
    m_glyphBytes = 0;
  }
  m_glyphBytes += glyph->bits.size();
  m_glyphs.emplace(ch, glyph);
  return glyph;
}

}  // namespace gdi
