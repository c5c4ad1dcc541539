#pragma once
// The object behind an HBRUSH: a solid brush.

#include "platform/gdi/Gdi.h"

namespace gdi {

class BrushObject : public Object {
 public:
  explicit BrushObject(COLORREF colour) : m_colour(colour & 0x00FFFFFF) {}

  COLORREF Colour() const { return m_colour; }
  DWORD Kind() const override { return OBJ_BRUSH; }
  int Describe(int size, void* out) const override;

 private:
  COLORREF m_colour;
};

}  // namespace gdi
