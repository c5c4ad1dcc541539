#pragma once
// The object behind an HPEN: a solid pen of one pixel.

#include "platform/gdi/Gdi.h"

namespace gdi {

class PenObject : public Object {
 public:
  PenObject(int width, COLORREF colour) : m_width(width), m_colour(colour & 0x00FFFFFF) {}

  COLORREF Colour() const { return m_colour; }
  DWORD Kind() const override { return OBJ_PEN; }
  int Describe(int size, void* out) const override;

 private:
  int m_width;
  COLORREF m_colour;
};

}  // namespace gdi
