#include "platform/gdi/internal/FontObject.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/internal/FontCache.h"

namespace gdi {

namespace {

// A fresh surface's font when a description asks for no height.
constexpr LONG kDefaultCellHeight = 16;

bool IsFixedFace(const LOGFONTA& d) {
  return strncasecmp(d.lfFaceName, "Fixed", LF_FACESIZE) == 0;
}

FaceStyle StyleOf(const LOGFONTA& d) {
  if (IsFixedFace(d)) return FaceStyle::kFixed;
  const bool bold = d.lfWeight >= FW_SEMIBOLD;
  if (d.lfItalic != 0) return bold ? FaceStyle::kBoldItalic : FaceStyle::kItalic;
  return bold ? FaceStyle::kBold : FaceStyle::kRegular;
}

// The stock system font enters the object table when the library loads, so
// that every surface created afterwards starts with it selected.
const bool kSystemFontRegistered = [] {
  AddStockObject(SYSTEM_FONT, std::make_unique<FontObject>(SystemFontDescription()));
  return true;
}();

}  // namespace

LOGFONTA SystemFontDescription() {
  LOGFONTA d{};
  d.lfHeight = kDefaultCellHeight;
  d.lfWidth = 7;
  d.lfWeight = FW_BOLD;
  d.lfCharSet = ANSI_CHARSET;
  d.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  std::strcpy(d.lfFaceName, "System");
  return d;
}

std::shared_ptr<const SizedFont> RealiseFont(const LOGFONTA& d) {
  const LONG size = d.lfHeight != 0 ? d.lfHeight : kDefaultCellHeight;
  const FaceStyle style = StyleOf(d);
  auto font = FontCache::Instance().Get(style, FontSize{static_cast<int>(size)});
  // A fixed face of a height without its file (or without xfonts-base) is
  // drawn in the regular face, so text never goes missing.
  if (!font && style == FaceStyle::kFixed) {
    font = FontCache::Instance().Get(FaceStyle::kRegular, FontSize{static_cast<int>(size)});
  }
  return font;
}

FontObject::FontObject(const LOGFONTA& description) : m_description(description) {
  // The face name is kept as a zero-terminated string whatever was passed.
  m_description.lfFaceName[LF_FACESIZE - 1] = '\0';
}

int FontObject::Describe(int size, void* out) const {
  if (out == nullptr) return static_cast<int>(sizeof(LOGFONTA));
  if (size <= 0) return 0;
  const int count = std::min(size, static_cast<int>(sizeof(LOGFONTA)));
  std::memcpy(out, &m_description, static_cast<std::size_t>(count));
  return count;
}

std::shared_ptr<const SizedFont> FontObject::Realise() const {
  return RealiseFont(m_description);
}

HFONT CreateFontIndirectA(const LOGFONTA* description) {
  if (description == nullptr) return nullptr;
  (void)kSystemFontRegistered;
  return static_cast<HFONT>(AddObject(std::make_unique<FontObject>(*description)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
  LOGFONTA d{};
  d.lfHeight = height;
  d.lfWidth = width;
  d.lfEscapement = escapement;
  d.lfOrientation = orientation;
  d.lfWeight = weight;
  d.lfItalic = static_cast<BYTE>(italic != 0);
  d.lfUnderline = static_cast<BYTE>(underline != 0);
  d.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  d.lfCharSet = static_cast<BYTE>(charSet);
  d.lfOutPrecision = static_cast<BYTE>(outPrecision);
  d.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  d.lfQuality = static_cast<BYTE>(quality);
  d.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (faceName != nullptr) std::strncpy(d.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirectA(&d);
}

}  // namespace gdi
