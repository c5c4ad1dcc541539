#include "platform/gdi/internal/FontCache.h"

#include <ft2build.h>

#include <array>
#include <filesystem>
#include FT_FREETYPE_H

namespace gdi {

namespace {

// Realised sizes kept at most; past that the cache starts over (sizes still
// in use stay alive with their users).
constexpr std::size_t kMaxSizes = 512;

// Where Debian's fonts-liberation2 (and, as a fallback, the older
// fonts-liberation) install Liberation Sans.
constexpr std::array<const char*, 2> kFontDirs = {
    "/usr/share/fonts/truetype/liberation2/",
    "/usr/share/fonts/truetype/liberation/",
};

// Where Debian's xfonts-base installs the misc-fixed bitmap fonts, and the
// Unicode file of each cell height.
constexpr char kBitmapFontDir[] = "/usr/share/fonts/X11/misc/";
constexpr std::array<std::pair<int, const char*>, 10> kFixedFiles = {{
    {7, "5x7.pcf.gz"},
    {8, "5x8.pcf.gz"},
    {9, "6x9.pcf.gz"},
    {10, "6x10.pcf.gz"},
    {12, "6x12.pcf.gz"},
    {13, "6x13.pcf.gz"},
    {14, "7x14.pcf.gz"},
    {16, "8x16.pcf.gz"},
    {18, "9x18.pcf.gz"},
    {20, "10x20.pcf.gz"},
}};

const char* FileName(FaceStyle style) {
  switch (style) {
    case FaceStyle::kRegular:
    case FaceStyle::kFixed:
      return "LiberationSans-Regular.ttf";
    case FaceStyle::kBold:
      return "LiberationSans-Bold.ttf";
    case FaceStyle::kItalic:
      return "LiberationSans-Italic.ttf";
    case FaceStyle::kBoldItalic:
      return "LiberationSans-BoldItalic.ttf";
  }
  return "LiberationSans-Regular.ttf";
}

}  // namespace

FontCache& FontCache::Instance() {
  static FontCache* cache = new FontCache();
  return *cache;
}

FontCache::FontCache() {
  if (FT_Init_FreeType(&m_library) != 0) m_library = nullptr;
}

const FontFace* FontCache::FaceLocked(FaceStyle style) {
  auto it = m_faces.find(style);
  if (it != m_faces.end()) return it->second.get();
  std::unique_ptr<FontFace> face;
  for (const char* dir : kFontDirs) {
    if (m_library == nullptr) break;
    const std::filesystem::path file = std::filesystem::path(dir) / FileName(style);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) continue;
    face = FontFace::Open(m_library, file);
    if (face) break;
  }
  // A face that cannot be opened is remembered as missing, so that every
  // later request fails at once instead of searching the disk again.
  return m_faces.emplace(style, std::move(face)).first->second.get();
}

const FontFace* FontCache::FixedFaceLocked(int cellHeight) {
  auto it = m_fixedFaces.find(cellHeight);
  if (it != m_fixedFaces.end()) return it->second.get();
  std::unique_ptr<FontFace> face;
  for (const auto& [height, file] : kFixedFiles) {
    if (height == cellHeight && m_library != nullptr) {
      face = FontFace::OpenBitmap(m_library, std::filesystem::path(kBitmapFontDir) / file);
    }
  }
  return m_fixedFaces.emplace(cellHeight, std::move(face)).first->second.get();
}

std::shared_ptr<const SizedFont> FontCache::Get(FaceStyle style, FontSize size) {
  std::lock_guard lock(m_mutex);
  const auto key = std::make_pair(style, size.value);
  auto it = m_sizes.find(key);
  if (it != m_sizes.end()) return it->second;
  if (style == FaceStyle::kFixed && size.value <= 0) return nullptr;
  const FontFace* face =
      style == FaceStyle::kFixed ? FixedFaceLocked(size.value) : FaceLocked(style);
  if (face == nullptr) return nullptr;
  std::shared_ptr<const SizedFont> font;
  {
    std::lock_guard faceLock(face->Mutex());
    font = SizedFont::Create(*face, size);
  }
  if (!font) return nullptr;
  if (m_sizes.size() >= kMaxSizes) m_sizes.clear();
  m_sizes.emplace(key, font);
  return font;
}

}  // namespace gdi
