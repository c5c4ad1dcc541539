#pragma once
// The object behind an HFONT: a font's description, and the face and size it
// is realised as when text is measured or drawn.

#include <memory>

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/gdi/internal/SizedFont.h"

namespace gdi {

class FontObject : public Object {
 public:
  explicit FontObject(const LOGFONTA& description);

  const LOGFONTA& Description() const { return m_description; }
  DWORD Kind() const override { return OBJ_FONT; }
  int Describe(int size, void* out) const override;

  // The realised font (shared through the font cache); null when the font
  // file cannot be read or the height is unusable.
  std::shared_ptr<const SizedFont> Realise() const;

 private:
  LOGFONTA m_description;
};

// The realised font of a description, as FontObject::Realise.
std::shared_ptr<const SizedFont> RealiseFont(const LOGFONTA& description);

}  // namespace gdi
