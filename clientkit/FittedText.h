#pragma once
// Text fitted into a rectangle of a client's screen: drawn word-wrapped with
// the largest Arial height that fits, in the style (weight, italic,
// underline…) of the font selected into the surface.

#include "platform/Types.h"

namespace clientkit {

// The largest height a client lets its texts take, in points: the time and
// the other large texts of Quorbit, Halvent and Telvane…
constexpr int kFitCapDefault = 54;
// …and the smaller one of SonviraHelper, whose rectangles are short and wide.
constexpr int kFitCapSonvira = 22;

// Draws `text` (narrow, zero-terminated; '&' is shown as it is) into
// (left, top, right, bottom), right and bottom exclusive, which may reach
// outside the canvas. Heights are tried from MulDiv(min(bottom − top, fitCap),
// the surface's vertical dots per inch, 72) down to 2; the first whose
// wrapped text is no higher and no wider than the rectangle is drawn,
// left-aligned from the top and clipped to the rectangle. Nothing is drawn
// when no height fits.
void DrawFittedText(HDC surface, int left, int top, int right, int bottom, const char* text,
                    int fitCap);

}  // namespace clientkit
