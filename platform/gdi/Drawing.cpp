// The drawing calls of Gdi.h: each looks up its surface and hands the work to
// a painter, which clips.

#include <algorithm>
#include <limits>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/internal/BrushObject.h"
#include "platform/gdi/internal/DeviceContext.h"
#include "platform/gdi/internal/ObjectTable.h"

namespace gdi {

// Only the two dots-per-inch indexes are answered; every other index, and an unknown handle, gives
// 0.
int GetDeviceCaps(HDC dc, int index) {
  if (LookupSurface(dc) == nullptr) {
    return 0;
  }
  return index == LOGPIXELSX || index == LOGPIXELSY ? kScreenDotsPerInch : 0;
}

// An unknown handle gives CLR_INVALID. Otherwise the previous colour is returned, and the new one
// is stored with its high byte cleared.
COLORREF SetTextColor(HDC dc, COLORREF colour) {
  DeviceContext* surface = LookupSurface(dc);
  return surface == nullptr ? CLR_INVALID : surface->SetTextColour(colour);
}

COLORREF GetTextColor(HDC dc) {
  const DeviceContext* surface = LookupSurface(dc);
  return surface == nullptr ? CLR_INVALID : surface->TextColour();
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
  DeviceContext* surface = LookupSurface(dc);
  return surface == nullptr ? CLR_INVALID : surface->SetBkColour(colour);
}

COLORREF GetBkColor(HDC dc) {
  const DeviceContext* surface = LookupSurface(dc);
  return surface == nullptr ? CLR_INVALID : surface->BkColour();
}

// Gives 0 both for an unknown handle and for a mode other than TRANSPARENT or OPAQUE.
int SetBkMode(HDC dc, int mode) {
  DeviceContext* surface = LookupSurface(dc);
  return surface == nullptr ? 0 : surface->SetBkMode(mode);
}

int GetBkMode(HDC dc) {
  const DeviceContext* surface = LookupSurface(dc);
  return surface == nullptr ? 0 : surface->BkMode();
}

// Only moves the current position and never draws; the old position is reported when asked for.
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
  DeviceContext* surface = LookupSurface(dc);
  if (surface == nullptr) {
    return FALSE;
  }
  if (previous != nullptr) {
    *previous = surface->Position();
  }
  surface->SetPosition(POINT{x, y});
  return TRUE;
}

// The line runs from the current position in the pen colour. The position moves to the end point
// even when the surface has no canvas, so later lines continue from there.
BOOL LineTo(HDC dc, int x, int y) {
  DeviceContext* surface = LookupSurface(dc);
  if (surface == nullptr) {
    return FALSE;
  }
  if (auto painter = surface->MakePainter()) {
    painter->Line(surface->Position(), POINT{x, y},
                  Paint::ForPen(painter->Target(), surface->PenColour()));
  }
  surface->SetPosition(POINT{x, y});
  return TRUE;
}

// The outline uses the pen colour and the fill uses the brush colour. TRUE is returned for any
// known surface, even when nothing was drawn.
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  DeviceContext* surface = LookupSurface(dc);
  if (surface == nullptr) {
    return FALSE;
  }
  if (auto painter = surface->MakePainter()) {
    painter->Ellipse(RECT{left, top, right, bottom},
                     Paint::ForPen(painter->Target(), surface->PenColour()),
                     Paint::ForBrush(painter->Target(), surface->BrushColour()));
  }
  return TRUE;
}

BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  DeviceContext* surface = LookupSurface(dc);
  if (surface == nullptr) {
    return FALSE;
  }
  if (auto painter = surface->MakePainter()) {
    painter->Pie(RECT{left, top, right, bottom}, POINT{x1, y1}, POINT{x2, y2},
                 Paint::ForPen(painter->Target(), surface->PenColour()),
                 Paint::ForBrush(painter->Target(), surface->BrushColour()));
  }
  return TRUE;
}

// Fills with the brush passed in, not the one selected. It returns 1 even on a surface without a
// canvas.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  DeviceContext* surface = LookupSurface(dc);
  const BrushObject* object = Lookup<BrushObject>(brush);
  if (surface == nullptr || object == nullptr || rect == nullptr) {
    return 0;
  }
  if (auto painter = surface->MakePainter()) {
    painter->FillRect(*rect, Paint::ForBrush(painter->Target(), object->Colour()));
  }
  return 1;
}

// Grows each side outward by dx and dy, while negative values shrink it. For example, {10, 10, 20,
// 20} with dx 2 and dy -1 becomes {8, 11, 22, 19}.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (rect == nullptr) {
    return FALSE;
  }
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sourceWidth, int sourceHeight, DWORD rop) {
  DeviceContext* target = LookupSurface(dc);
  const DeviceContext* from = LookupSurface(source);
  // Only SRCCOPY is supported; any other raster operation fails.
  if (target == nullptr || from == nullptr || rop != SRCCOPY) {
    return FALSE;
  }
  if (auto painter = target->MakePainter()) {
    // A block's far edge must fit a RECT: one past its range is pinned to it.
    const auto edge = [](int start, int extent) {
      // The sum is formed in 64 bits before pinning. With a 32-bit LONG, start 2,147,483,000 plus
      // extent 1,000 gives 2,147,484,000, which is pinned to 2,147,483,647. A negative extent
      // passes through and gives a far edge before the start.
      const long long end = static_cast<long long>(start) + extent;
      return static_cast<LONG>(std::clamp<long long>(end, std::numeric_limits<LONG>::min(),
                                                     std::numeric_limits<LONG>::max()));
    };
    painter->Blit(RECT{x, y, edge(x, width), edge(y, height)}, from->Source(),
                  RECT{sx, sy, edge(sx, sourceWidth), edge(sy, sourceHeight)});
  }
  return TRUE;
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  // Negative sizes are rejected here, unlike in StretchBlt; the copy is then one to one, because
  // the source extent equals the target's.
  if (width < 0 || height < 0) {
    return FALSE;
  }
  return StretchBlt(dc, x, y, width, height, source, sx, sy, width, height, rop);
}

COLORREF GetPixel(HDC dc, int x, int y) {
  const DeviceContext* surface = LookupSurface(dc);
  if (surface == nullptr) {
    return CLR_INVALID;
  }
  // Reads from the selected bitmap even when the surface has no canvas. On a fresh surface (0, 0)
  // gives the default bitmap's white.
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
  // ClipBox is empty when there is no canvas, so Canvas() is only used when one exists. The pixel
  // is read back afterwards, so the caller gets the colour the bitmap actually stored.
  const RECT clip = surface->ClipBox();
  if (x < clip.left || y < clip.top || x >= clip.right || y >= clip.bottom) {
    return CLR_INVALID;
  }
  surface->Canvas()->SetPixel(x, y, colour);
  return surface->Canvas()->Pixel(x, y);
}

int MulDiv(int a, int b, int c) {
  if (c == 0) {
    return -1;
  }
  const long long product = static_cast<long long>(a) * b;
  const bool negative = (product < 0) != (c < 0);
  // The signs are split off and the magnitudes are divided as unsigned values. The casts through
  // long long let c = INT_MIN be negated without overflow.
  const unsigned long long magnitude =
      product < 0 ? 0ULL - static_cast<unsigned long long>(product) : product;
  const unsigned long long divisor =
      c < 0 ? 0ULL - static_cast<unsigned long long>(static_cast<long long>(c)) : c;
  // Adding half the divisor rounds halves away from zero (a half only arises
  // for an even divisor, whose half is exact).
  const unsigned long long quotient = (magnitude + divisor / 2) / divisor;
  // For example, MulDiv(5, 3, 2) has magnitude 15 and (15 + 1) / 2 = 8, while MulDiv(-5, 3, 2)
  // gives -8.
  const long long result =
      negative ? -static_cast<long long>(quotient) : static_cast<long long>(quotient);
  // A result outside int's range gives -1, the same value as a zero divisor.
  if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min()) {
    return -1;
  }
  return static_cast<int>(result);
}

}  // namespace gdi
