// The drawing calls of Gdi.h: each looks up its surface and hands the work to
// the surface, which clips.

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/ObjectTable.h"

namespace gdi {

COLORREF GetPixel(HDC dc, int x, int y) {
  const DeviceContext* surface = LookupSurface(dc);
  if (surface == nullptr) {
    return CLR_INVALID;
  }
  const Bitmap& bitmap = surface->Source();
  if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height()) {
    return CLR_INVALID;
  }
  return bitmap.Pixel(x, y);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  DeviceContext* surface = LookupSurface(dc);
  if (surface == nullptr) {
    return CLR_INVALID;
  }
  const RECT clip = surface->ClipBox();
  if (x < clip.left || y < clip.top || x >= clip.right || y >= clip.bottom) {
    return CLR_INVALID;
  }
  surface->Canvas()->SetPixel(x, y, colour);
  return surface->Canvas()->Pixel(x, y);
}

}  // namespace gdi
