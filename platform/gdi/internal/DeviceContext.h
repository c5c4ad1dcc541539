#pragma once
// The drawing surface behind an HDC: the objects selected into it, its text
// colours and current position. The surface owns clipping: everything drawn
// through it is cut to its bitmap (and, for text, to the caller's rectangle)
// before a pixel is touched.

#include <optional>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/internal/Painter.h"

namespace gdi {

// The vertical and horizontal resolution of the screen every memory surface
// is compatible with.
inline constexpr int kScreenDotsPerInch = 96;

class DeviceContext {
 public:
  // A surface in the default state (see CreateCompatibleDC).
  DeviceContext();
  // Gives up every selection; the objects stay alive for their owners.
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  // SelectObject: the previous object of the same kind, or null on failure.
  HGDIOBJ Select(HGDIOBJ object);
  // GetCurrentObject.
  HGDIOBJ Current(UINT kind) const;

  // The bitmap drawn on, or null while the default bitmap is selected (it is
  // shared by every fresh surface and stays white).
  Bitmap* Canvas() { return m_canvas; }
  // The selected bitmap, for reading; never null.
  const Bitmap& Source() const;

  COLORREF PenColour() const { return m_penColour; }
  COLORREF BrushColour() const { return m_brushColour; }
  HFONT Font() const { return static_cast<HFONT>(m_font); }

  COLORREF TextColour() const { return m_textColour; }
  COLORREF SetTextColour(COLORREF colour);
  COLORREF BkColour() const { return m_bkColour; }
  COLORREF SetBkColour(COLORREF colour);
  int BkMode() const { return m_bkMode; }
  int SetBkMode(int mode);

  POINT Position() const { return m_position; }
  void SetPosition(POINT position) { m_position = position; }

  // The part of the surface that may be drawn on: the bitmap's bounds, or an
  // empty rectangle while the default bitmap is selected.
  RECT ClipBox() const;

  // A painter on the surface's bitmap, clipped to ClipBox() and, when given,
  // to `clip` as well; none while the default bitmap is selected.
  std::optional<Painter> MakePainter(const RECT* clip = nullptr);

 private:
  // The selected objects, one slot per kind.
  HGDIOBJ m_bitmap;
  HGDIOBJ m_pen;
  HGDIOBJ m_brush;
  HGDIOBJ m_font;
  Bitmap* m_canvas = nullptr;
  COLORREF m_penColour;
  COLORREF m_brushColour;
  COLORREF m_textColour = RGB(0, 0, 0);
  COLORREF m_bkColour = RGB(255, 255, 255);
  int m_bkMode = OPAQUE;
  POINT m_position{0, 0};
};

// The 1 × 1 white one-bit bitmap every fresh surface holds.
HBITMAP DefaultBitmap();

}  // namespace gdi
