#pragma once
// The progress bar along the bottom of a client's screen: a one-pixel
// outline from (0, 58) to (127, 63) and ticks on rows 60 and 61 in every even
// column from 2 up to the smaller of 124 and the least even number not below
// the filled length.

#include "platform/Types.h"

namespace clientkit {

// `extent` is the filled length, 0 to 125 (the fraction done times 125,
// truncated toward zero).
void DrawProgressBar(HDC surface, int extent);

}  // namespace clientkit
