/*
 * Paints the control's face: the bounds filled white, then an ellipse drawn inside them with the
 * current pen and brush.
 */
#include "arbiter/internal/ControlFace.h"

#include "platform/gdi/Gdi.h"

namespace arbiter {

void DrawControlFace(HDC dc, const RECT& bounds) {
  gdi::FillRect(dc, &bounds, static_cast<HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
  gdi::Ellipse(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
}

}  // namespace arbiter
