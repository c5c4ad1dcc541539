/*
 * Wraps one FreeType face opened from a file. Open accepts only scalable faces with a nonzero em
 * size, and OpenBitmap only non-scalable faces with fixed sizes; a rejected face is freed and null
 * returned. The constructor derives cell metrics once, and the destructor frees the face it owns.
 */
#include "platform/gdi/internal/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace gdi {

std::unique_ptr<FontFace> FontFace::Open(FT_LibraryRec_* library,
                                         const std::filesystem::path& file) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.c_str(), 0, &face) != 0) return nullptr;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  return std::unique_ptr<FontFace>(new FontFace(face));
}

std::unique_ptr<FontFace> FontFace::OpenBitmap(FT_LibraryRec_* library,
                                               const std::filesystem::path& file) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.c_str(), 0, &face) != 0) return nullptr;
  if (FT_IS_SCALABLE(face) || !FT_HAS_FIXED_SIZES(face) || face->num_fixed_sizes < 1) {
    FT_Done_Face(face);
    return nullptr;
  }
  auto opened = std::unique_ptr<FontFace>(new FontFace(face));
  opened->m_bitmap = true;
  return opened;
}

FontFace::FontFace(FT_FaceRec_* face) : m_face(face) {
  m_unitsPerEm = face->units_per_EM;
  m_cellAscent = face->ascender;
  m_cellDescent = -face->descender;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // The OS/2 table's Windows ascent and descent win when present and nonzero. Otherwise the face's
  // descender, which is negative, is flipped to a positive depth.
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    m_cellAscent = os2->usWinAscent;
    m_cellDescent = os2->usWinDescent;
    m_avgCharWidth = os2->xAvgCharWidth;
  }
  // Falls back to half the widest advance; for example, a maximum advance of 2048 gives 1024.
  if (m_avgCharWidth <= 0) m_avgCharWidth = face->max_advance_width / 2;
}

FontFace::~FontFace() {
  FT_Done_Face(m_face);
}

}  // namespace gdi
