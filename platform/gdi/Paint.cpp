/*
 * Chooses how a colour is laid on a target bitmap: full-colour targets keep the colour, while
 * one-bit targets get black or white, or, for brushes only, a checker for mid greys.
 */
#include "platform/gdi/internal/Paint.h"

#include <cstdlib>

namespace gdi {
namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

COLORREF NearerOfBlackAndWhite(COLORREF colour) {
  return Bitmap::IsNearerWhite(colour) ? kWhite : kBlack;
}

}  // namespace

// True for equal channels between 65 and 191: RGB(128, 128, 128) is grey, RGB(200, 200, 200) is
// not.
bool Paint::IsGrey(COLORREF colour) {
  const int r = GetRValue(colour);
  return r == GetGValue(colour) && r == GetBValue(colour) && std::abs(r - 128) < 64;
}

Paint Paint::ForBrush(const Bitmap& target, COLORREF colour) {
  colour &= 0x00FFFFFF;
  if (!target.IsMono()) {
    return Paint{Pattern::kSolid, colour};
  }
  if (IsGrey(colour)) {
    return Paint{Pattern::kChecker, 0};
  }
  return Paint{Pattern::kSolid, NearerOfBlackAndWhite(colour)};
}

Paint Paint::ForPen(const Bitmap& target, COLORREF colour) {
  colour &= 0x00FFFFFF;
  if (!target.IsMono()) {
    return Paint{Pattern::kSolid, colour};
  }
  return Paint{Pattern::kSolid, IsGrey(colour) ? kBlack : NearerOfBlackAndWhite(colour)};
}

}  // namespace gdi
