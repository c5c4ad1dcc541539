#pragma once
// One font file opened with FreeType, shared by every size realised from it.
// FreeType's face objects are not safe to use from two threads at once, so
// every use of the face (and of the sizes made from it) holds Mutex().

#include <filesystem>
#include <memory>
#include <mutex>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace gdi {

class FontFace {
 public:
  // Opens the scalable font `file`; null when FreeType cannot read it or it
  // holds no outlines.
  static std::unique_ptr<FontFace> Open(FT_LibraryRec_* library, const std::filesystem::path& file);
  // Opens the bitmap font `file` (PCF, compressed or not) whose one fixed
  // size is drawn as it stands; null when FreeType cannot read it or it has
  // no fixed size.
  static std::unique_ptr<FontFace> OpenBitmap(FT_LibraryRec_* library,
                                              const std::filesystem::path& file);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  FT_FaceRec_* Face() const { return m_face; }
  std::mutex& Mutex() const { return m_mutex; }

  // Design metrics in font units. The cell's ascent and descent are the
  // OS/2 table's Windows ascent and descent when the font has that table:
  // those are what a cell height counts.
  int UnitsPerEm() const { return m_unitsPerEm; }
  int CellAscent() const { return m_cellAscent; }
  int CellDescent() const { return m_cellDescent; }
  int AverageCharWidth() const { return m_avgCharWidth; }
  // A bitmap face: it has no outlines and one size only.
  bool IsBitmap() const { return m_bitmap; }

 private:
  explicit FontFace(FT_FaceRec_* face);

  FT_FaceRec_* m_face;
  mutable std::mutex m_mutex;
  int m_unitsPerEm = 0;
  int m_cellAscent = 0;
  int m_cellDescent = 0;
  int m_avgCharWidth = 0;
  bool m_bitmap = false;
};

}  // namespace gdi
