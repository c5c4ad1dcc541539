#pragma once
// The component's picture of a platform bitmap: the same size and, for
// every pixel, the bitmap's colour as 0xRRGGBB.

#include "platform/gdi/Bitmap.h"
#include "server/Picture.h"

namespace orvane {

Picture PictureFromBitmap(const gdi::Bitmap& bitmap);

}  // namespace orvane
