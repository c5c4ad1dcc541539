#pragma once
// The process's font cache: one FreeType library, each font file opened once,
// and each realised size kept for reuse. Creating and deleting a font object
// stays cheap for callers that create fonts per frame and per height: they
// get the same realised size back.

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/gdi/internal/FontFace.h"
#include "platform/gdi/internal/SizedFont.h"

struct FT_LibraryRec_;

namespace gdi {

// The faces the platform offers: Liberation Sans (metric-compatible with
// Arial) in its four styles, onto which every face name maps but one; and
// the face name "Fixed": the misc-fixed Unicode bitmap fonts of xfonts-base,
// one file per cell height (5 x 7, 5 x 8, 6 x 9, 6 x 10, 6 x 12, 6 x 13,
// 7 x 14, 8 x 16, 9 x 18, 10 x 20).
enum class FaceStyle { kRegular, kBold, kItalic, kBoldItalic, kFixed };

class FontCache {
 public:
  // The one cache of the process; never destroyed, so fonts realised from it
  // stay valid in static objects up to the end.
  static FontCache& Instance();

  // The face realised at `size`, shared with every other user of the same
  // style and size; null when the font file cannot be read or the size is
  // not a usable one. kFixed takes a positive cell height and is null for a
  // height it has no file for.
  std::shared_ptr<const SizedFont> Get(FaceStyle style, FontSize size);

 private:
  FontCache();
  ~FontCache() = default;
  const FontFace* FaceLocked(FaceStyle style);
  const FontFace* FixedFaceLocked(int cellHeight);

  std::mutex m_mutex;
  FT_LibraryRec_* m_library = nullptr;
  std::map<FaceStyle, std::unique_ptr<FontFace>> m_faces;
  std::map<int, std::unique_ptr<FontFace>> m_fixedFaces;  // by cell height
  std::map<std::pair<FaceStyle, int>, std::shared_ptr<const SizedFont>> m_sizes;
};

}  // namespace gdi
