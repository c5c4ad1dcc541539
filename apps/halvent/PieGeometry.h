#pragma once
// Where the pie of a drive slot goes: the circle's bounding square and the
// two radials of the grey sector that shows the used part.

#include "platform/Types.h"

namespace halvent {

struct PieGeometry {
  RECT square;  // bounding square of the circle, right and bottom excluded
  POINT start;  // the sector starts at three o'clock ...
  POINT end;    // ... and runs counterclockwise to the radial through here
};

// The pie of the slot whose right edge is `right`, for the used fraction of
// the volume. The sector never passes 98 percent of the turn, so a full
// volume still shows its gap; the angle uses 3.141592 for pi. An end point
// on the horizontal radius is lifted one row, so an empty volume shows a
// thin sector just above three o'clock.
PieGeometry PieFor(int right, double usedFraction);

// The last column of the load bar's ticks for a load in percent (ticks at
// x = 2, 4, … up to it), or 0 for no tick.
int LoadBarLastTick(int load);

}  // namespace halvent
