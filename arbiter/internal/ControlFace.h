#pragma once
// What the arbitration control looks like where a container draws it (at
// design time; at run time it is invisible).

#include "platform/Types.h"

namespace arbiter {

// Fills `bounds` (right and bottom excluded) with white and draws the
// ellipse inscribed in them with the surface's current pen and brush.
void DrawControlFace(HDC dc, const RECT& bounds);

}  // namespace arbiter
