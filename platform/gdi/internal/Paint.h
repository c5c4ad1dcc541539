#pragma once
// How a colour becomes pixels on a bitmap. A 24-bit bitmap takes every colour
// as it is. A one-bit bitmap holds only black and white:
// - grey (a neutral colour nearer mid-grey than black or white, such as
//   RGB(128, 128, 128)) is a 50 % checkerboard for brushes and black for pens
//   and text, so a grey area stays visible against white and a grey line
//   stays a line;
// - every other colour becomes the nearer of black and white.

#include "platform/gdi/Bitmap.h"

namespace gdi {

struct Paint {
  enum class Pattern { kSolid, kChecker };

  Pattern pattern = Pattern::kSolid;
  // The colour to store; for the checkerboard unused (black where x + y is
  // even, white where it is odd).
  COLORREF colour = 0;

  static Paint ForBrush(const Bitmap& target, COLORREF colour);
  static Paint ForPen(const Bitmap& target, COLORREF colour);
  static Paint ForText(const Bitmap& target, COLORREF colour) { return ForPen(target, colour); }

  // The grey that a one-bit bitmap shows as a checkerboard.
  static bool IsGrey(COLORREF colour);
};

}  // namespace gdi
