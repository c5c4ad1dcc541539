#pragma once
// The pixel rules of every drawing primitive, in one place:
// - a line from A to B sets A up to but not including B;
// - rectangles, fills, ellipses and pies cover their left and top edges and
//   exclude their right and bottom edges;
// - a pie runs counterclockwise (as seen on the screen) from the radial
//   through its first point to the radial through its second;
// - nothing is ever set outside the painter's clip rectangle.
// Every public operation clips first; helpers named "callers must clip" do
// not.

#include <cstdint>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/internal/Paint.h"

namespace gdi {

class Painter {
 public:
  // Draws on `target`, never outside `clip` cut to the bitmap's bounds.
  Painter(Bitmap& target, const RECT& clip);

  const RECT& Clip() const { return m_clip; }
  Bitmap& Target() { return m_target; }

  void SetPixel(int x, int y, const Paint& paint);
  void FillRect(const RECT& rect, const Paint& paint);
  void Line(POINT from, POINT to, const Paint& paint);

  // The ellipse inscribed in `box`: outline in `pen`, inside in `brush`.
  void Ellipse(const RECT& box, const Paint& pen, const Paint& brush);
  // The part of that ellipse from the radial through `start` counterclockwise
  // to the radial through `end`, with both radials drawn in `pen`. When both
  // radials point the same way the whole ellipse is the pie.
  void Pie(const RECT& box, POINT start, POINT end, const Paint& pen, const Paint& brush);

  // Copies `source`'s rectangle `from` into this bitmap's rectangle `to`,
  // stretching or shrinking by nearest pixel. A negative width or height on
  // either side mirrors the picture along that axis; the rectangle then runs
  // from its right (bottom) coordinate, excluded, to its left (top). Source
  // pixels outside `source` are not copied. Colours cross formats as
  // Bitmap::SetPixel stores them.
  void Blit(const RECT& to, const Bitmap& source, const RECT& from);

  // Sets the ink of a one-bit mask (rows of `pitch` bytes, leftmost pixel in
  // the most significant bit, a set bit is ink) with its top-left at (x, y).
  void Mask(int x, int y, const std::uint8_t* rows, int pitch, int width, int height,
            const Paint& ink);

 private:
  // Fills [x0, x1) of row y. Callers must clip.
  void Span(int y, int x0, int x1, const Paint& paint);

  Bitmap& m_target;
  RECT m_clip;
};

}  // namespace gdi
