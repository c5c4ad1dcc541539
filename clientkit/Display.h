#pragma once
// Handing a frame to the display server. The server converts a picture at
// once and keeps no reference to it, so the client releases it right after
// SetBitmap returns; a dispatch error of SetBitmap is swallowed (the next
// frame is sent as usual).

#include "clientkit/COrvaneX.h"
#include "clientkit/CanvasSurface.h"

namespace clientkit {

// Hands the bitmap now selected into `canvas` to the server as a picture
// that owns it; the canvas releases the picture after its surface is gone.
void SendCanvasToDisplay(COrvaneX& server, CanvasSurface& canvas);

// Sends the canvas's picture, then the same picture a second time, both
// calls guarded together: a failure of the first skips the second. True
// when both were taken.
bool SendCanvasToDisplayTwice(COrvaneX& server, CanvasSurface& canvas);

// Hands the server the picture of an empty surface, its default 1 × 1
// bitmap: the clients' blank screen.
void SendBlankPicture(COrvaneX& server);

}  // namespace clientkit
