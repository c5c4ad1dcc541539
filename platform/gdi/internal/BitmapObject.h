#pragma once
// The object behind an HBITMAP: a Bitmap reached through a handle.

#include <utility>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObject.h"

namespace gdi {

class BitmapObject : public Object {
 public:
  explicit BitmapObject(Bitmap bitmap) : m_bitmap(std::move(bitmap)) {}

  Bitmap& Pixels() { return m_bitmap; }
  const Bitmap& Pixels() const { return m_bitmap; }

  DWORD Kind() const override { return OBJ_BITMAP; }
  int Describe(int size, void* out) const override;

 private:
  Bitmap m_bitmap;
};

}  // namespace gdi
