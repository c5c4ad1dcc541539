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

// CLR_INVALID outside the surface's bitmap.
COLORREF GetPixel(HDC dc, int x, int y);
// Sets a pixel and returns the colour actually set (black or white on a
// one-bit bitmap); CLR_INVALID when the point lies outside the bitmap.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

}  // namespace gdi
