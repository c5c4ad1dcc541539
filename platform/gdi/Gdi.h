#pragma once
// Drawing: bitmaps, memory drawing surfaces and the objects selected into
// them, with the desktop platform's names and rules. Handles are checked
// before use: a null, stale or wrong-kind handle makes a call fail the way
// the platform documents it (null, FALSE, 0 or CLR_INVALID), never crash.
//
// Ownership: whoever creates an object deletes it with DeleteObject, a
// surface with DeleteDC. An object selected into a surface cannot be deleted
// (DeleteObject returns FALSE); select the previous object back first.
// Stock objects are never freed; deleting one succeeds and does nothing.

#include <cstdint>

#include "platform/Types.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"

namespace gdi {

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// GetObjectA of a bitmap. bmBits is always null: the pixels are reached
// through BitmapOf.
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;  // a row of the platform's own format, padded to 2 bytes
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

// GetObjectA of a pen and of a brush.
inline constexpr int PS_SOLID = 0;
struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;  // x is the width; y is unused
  COLORREF lopnColor;
};
inline constexpr UINT BS_SOLID = 0;
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  std::uintptr_t lbHatch;
};

// --- Bitmaps ---------------------------------------------------------------

// A bitmap of 1 or 24 bits per pixel (planes must be 1). `bits`, when given,
// holds the rows top to bottom, each padded to a multiple of 2 bytes: for one
// bit per pixel the leftmost pixel in the most significant bit, a set bit
// white; for 24 bits blue, green, red per pixel. Without `bits` the bitmap is
// black. A width or height of 0 gives a 1 × 1 one-bit bitmap.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);

// A black bitmap in the format of the bitmap selected into `dc` (a fresh
// memory surface holds a one-bit bitmap); with a null `dc`, the screen's
// format, 24 bits. A width or height of 0 gives a 1 × 1 one-bit bitmap.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

// Fills a BITMAP (or LOGPEN, LOGBRUSH, LOGFONTA for the other kinds) with at
// most `size` bytes; returns the bytes written, or with a null `out` the size
// of the description; 0 for an invalid handle.
int GetObjectA(HGDIOBJ object, int size, LPVOID out);
inline int GetObject(HGDIOBJ object, int size, LPVOID out) {
  return GetObjectA(object, size, out);
}

// OBJ_BITMAP, OBJ_PEN, OBJ_BRUSH or OBJ_FONT; 0 for an invalid handle.
DWORD GetObjectType(HGDIOBJ object);

// Frees an object. FALSE for a null or unknown handle and for an object
// still selected into a surface.
BOOL DeleteObject(HGDIOBJ object);

// Typed access for the suite's own code: the pixels of a live bitmap, or null.
// Valid until the bitmap is deleted.
const Bitmap* BitmapOf(HBITMAP bitmap);
// The same for writing; null also for the shared default bitmap of fresh
// surfaces, which stays white.
Bitmap* MutableBitmapOf(HBITMAP bitmap);

// Hands a bitmap to a new handle (owned by the caller, freed with
// DeleteObject).
HBITMAP CreateBitmapHandle(Bitmap bitmap);

// --- Pens and brushes ---------------------------------------------------------

// A solid pen one pixel wide (width 0 or 1). Other styles and widths are not
// offered: null.
HPEN CreatePen(int style, int width, COLORREF colour);

// A solid brush.
HBRUSH CreateSolidBrush(COLORREF colour);

// --- Stock objects -----------------------------------------------------------

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int SYSTEM_FONT = 13;

// A stock object, or null for an index nobody provides.
HGDIOBJ GetStockObject(int index);

// --- Surfaces ----------------------------------------------------------------

// A memory drawing surface compatible with the screen (96 dots per inch),
// holding the default 1 × 1 one-bit white bitmap, which is never drawn on:
// select a bitmap in to draw. Default state: BLACK_PEN, WHITE_BRUSH, the
// stock SYSTEM_FONT, black text on an opaque white background, current
// position (0, 0). `dc` may be null (the screen) or a live surface.
HDC CreateCompatibleDC(HDC dc);

// Releases the surface; its selected objects stay alive for their owners.
BOOL DeleteDC(HDC dc);

// Selects a bitmap, pen, brush or font and returns the object of the same
// kind that the surface held before; null on failure (invalid handles, or a
// bitmap already selected into another surface).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

// The object of kind OBJ_BITMAP, OBJ_PEN, OBJ_BRUSH or OBJ_FONT selected now.
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);

// GetDeviceCaps indexes: the dots per inch of the screen every memory surface
// is compatible with (96 both ways). Other indexes give 0.
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
int GetDeviceCaps(HDC dc, int index);

// Text colours and background mode (TRANSPARENT 1, OPAQUE 2) for the text
// calls; each setter returns the previous value, CLR_INVALID or 0 on failure.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);

// --- Drawing -------------------------------------------------------------------
// Every call clips to the surface's bitmap and draws nothing on the default
// bitmap. On a one-bit bitmap grey brushes are a checkerboard of black and
// white, grey pens black, other colours the nearer of black and white.

// Moves the current position; the previous one goes to `previous` if given.
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
// A line in the current pen from the current position up to, not including,
// (x, y), which becomes the current position.
BOOL LineTo(HDC dc, int x, int y);
// The ellipse inscribed in (left, top, right, bottom), right and bottom
// excluded: outline in the current pen, inside in the current brush.
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
// The part of that ellipse from the radial through (x1, y1) counterclockwise
// to the radial through (x2, y2): outline (arc and radials) in the pen,
// inside in the brush.
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
// Fills the rectangle, right and bottom excluded, with `brush` (which need
// not be selected). Returns 0 for invalid handles.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Grows (shrinks, for negative amounts) a rectangle on every side.
BOOL InflateRect(LPRECT rect, int dx, int dy);

// Raster operation of the copies: the source pixels replace the destination.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
// Copies a width × height block from `source` at (sx, sy) to (x, y).
// Only SRCCOPY is offered; another operation fails.
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
// Copies the source block into the destination block, stretching or shrinking
// by nearest pixel; a negative extent mirrors along its axis. Only SRCCOPY.
BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sourceWidth, int sourceHeight, DWORD rop);

// CLR_INVALID outside the surface's bitmap.
COLORREF GetPixel(HDC dc, int x, int y);
// Sets a pixel and returns the colour actually set (black or white on a
// one-bit bitmap); CLR_INVALID when the point lies outside the bitmap.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

// a × b / c with a 64-bit product, rounded to the nearest integer, halves away
// from zero; −1 when c is 0 or the result does not fit.
int MulDiv(int a, int b, int c);

}  // namespace gdi
