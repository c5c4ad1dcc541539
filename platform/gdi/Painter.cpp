#include "platform/gdi/internal/Painter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace gdi {
namespace {

using i64 = std::int64_t;
using i128 = __int128;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

COLORREF ColourAt(const Paint& paint, i64 x, i64 y) {
  if (paint.pattern == Paint::Pattern::kChecker) {
    return ((x + y) & 1) != 0 ? kWhite : kBlack;
  }
  return paint.colour;
}

// An inclusive range of columns; empty when lo > hi.
struct Range {
  i64 lo = 0;
  i64 hi = -1;

  bool Empty() const { return lo > hi; }
  bool Contains(i64 x) const { return x >= lo && x <= hi; }
};

// A box with its right and bottom edges excluded, normalised so that the
// width and height are not negative.
struct Box {
  i64 left, top, width, height;

  static Box Normalised(const RECT& r) {
    const i64 l = std::min<i64>(r.left, r.right);
    const i64 t = std::min<i64>(r.top, r.bottom);
    return Box{l, t, std::max<i64>(r.left, r.right) - l, std::max<i64>(r.top, r.bottom) - t};
  }
  bool Empty() const { return width <= 0 || height <= 0; }
};

// The pixels of the ellipse inscribed in a box: per row, the pixels whose
// centres lie inside it, widened so that every row and column of the box
// holds at least one pixel (the ellipse touches all four edges). Rows are
// symmetric about the box's centre.
class EllipseRows {
 public:
  explicit EllipseRows(const Box& box) : m_box(box) {}

  Range Row(i64 y) const {
    if (y < m_box.top || y >= m_box.top + m_box.height) {
      return Range{};
    }
    const double halfHeight = static_cast<double>(m_box.height) / 2.0;
    const double dy = (static_cast<double>(y - m_box.top) + 0.5 - halfHeight) / halfHeight;
    const double halfSpan =
        static_cast<double>(m_box.width) / 2.0 * std::sqrt(std::max(0.0, 1.0 - dy * dy));
    const i64 centre = m_box.left + m_box.width / 2;
    if (m_box.width % 2 == 0) {
      // Pixel centres at ±0.5, ±1.5, … from the middle.
      const i64 k =
          std::clamp<i64>(static_cast<i64>(std::floor(halfSpan + 0.5)), 1, m_box.width / 2);
      return Range{centre - k, centre + k - 1};
    }
    const i64 k = std::clamp<i64>(static_cast<i64>(std::floor(halfSpan)), 0, m_box.width / 2);
    return Range{centre - k, centre + k};
  }

  // The pixels of row y whose eight neighbours all lie in the ellipse; the
  // rest of the row's span is the outline. Counting the diagonal neighbours
  // makes the outline a four-connected ring, so that outlines drawn one
  // pixel inside each other close up into a solid disc.
  Range Inner(i64 y) const {
    const Range row = Row(y);
    const Range up = Row(y - 1);
    const Range down = Row(y + 1);
    if (up.Empty() || down.Empty()) {
      return Range{};
    }
    return Range{std::max({row.lo, up.lo, down.lo}) + 1, std::min({row.hi, up.hi, down.hi}) - 1};
  }

 private:
  Box m_box;
};

// The angular part of a pie, in coordinates with y growing upward.
class Sector {
 public:
  Sector(double sx, double sy, double ex, double ey) : m_sx(sx), m_sy(sy), m_ex(ex), m_ey(ey) {
    const double cross = Cross(sx, sy, ex, ey);
    const double dot = sx * ex + sy * ey;
    if (cross == 0 && dot > 0) {
      m_mode = Mode::kFull;
    } else if (cross >= 0) {
      m_mode = Mode::kConvex;  // at most half a turn
    } else {
      m_mode = Mode::kReflex;
    }
  }

  bool Contains(double px, double py) const {
    switch (m_mode) {
      case Mode::kFull:
        return true;
      case Mode::kConvex:
        return Cross(m_sx, m_sy, px, py) >= 0 && Cross(px, py, m_ex, m_ey) >= 0;
      case Mode::kReflex:
        // Everything but the open sector from the end radial round to the start.
        return !(Cross(m_ex, m_ey, px, py) > 0 && Cross(px, py, m_sx, m_sy) > 0);
    }
    return false;
  }

 private:
  enum class Mode { kFull, kConvex, kReflex };
  static double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

  double m_sx, m_sy, m_ex, m_ey;
  Mode m_mode = Mode::kFull;
};

// Which source pixel each destination pixel of [first, last) takes when an
// extent of `destExtent` pixels starting at `destStart` shows `sourceExtent`
// pixels starting at `sourceStart` (nearest pixel, centre sampling).
std::vector<i64> SampleMap(i64 first, i64 last, i64 destStart, i64 destExtent, i64 sourceStart,
                           i64 sourceExtent, bool mirror) {
  std::vector<i64> map;
  map.reserve(static_cast<std::size_t>(std::max<i64>(0, last - first)));
  for (i64 d = first; d < last; ++d) {
    const i128 j = d - destStart;
    auto k = static_cast<i64>(((2 * j + 1) * sourceExtent) / (2 * static_cast<i128>(destExtent)));
    if (mirror) {
      k = sourceExtent - 1 - k;
    }
    map.push_back(sourceStart + k);
  }
  return map;
}

}  // namespace

Painter::Painter(Bitmap& target, const RECT& clip)
    : m_target(target),
      m_clip{std::max<LONG>(clip.left, 0), std::max<LONG>(clip.top, 0),
             std::min<LONG>(clip.right, target.Width()),
             std::min<LONG>(clip.bottom, target.Height())} {
  if (m_clip.right < m_clip.left) {
    m_clip.right = m_clip.left;
  }
  if (m_clip.bottom < m_clip.top) {
    m_clip.bottom = m_clip.top;
  }
}

void Painter::Span(int y, int x0, int x1, const Paint& paint) {
  if (x0 >= x1) {
    return;
  }
  if (!m_target.IsMono()) {
    COLORREF* row = m_target.RgbRow(y);
    if (paint.pattern == Paint::Pattern::kSolid) {
      std::fill(row + x0, row + x1, paint.colour);
    } else {
      for (int x = x0; x < x1; ++x) {
        row[x] = ColourAt(paint, x, y);
      }
    }
    return;
  }
  // One bit: whole bytes at a time, the pattern byte holding the bits to set.
  std::uint8_t pattern = 0x00;
  if (paint.pattern == Paint::Pattern::kChecker) {
    pattern = (y & 1) == 0 ? 0x55 : 0xAA;  // white where x + y is odd
  } else if (paint.colour == kWhite) {
    pattern = 0xFF;
  }
  std::uint8_t* row = m_target.MonoRow(y);
  const int firstByte = x0 >> 3;
  const int lastByte = (x1 - 1) >> 3;
  for (int i = firstByte; i <= lastByte; ++i) {
    std::uint8_t mask = 0xFF;
    if (i == firstByte) {
      mask &= static_cast<std::uint8_t>(0xFF >> (x0 & 7));
    }
    if (i == lastByte) {
      mask &= static_cast<std::uint8_t>(0xFF << (7 - ((x1 - 1) & 7)));
    }
    row[i] = static_cast<std::uint8_t>((row[i] & ~mask) | (pattern & mask));
  }
}

void Painter::SetPixel(int x, int y, const Paint& paint) {
  if (x < m_clip.left || x >= m_clip.right || y < m_clip.top || y >= m_clip.bottom) {
    return;
  }
  m_target.SetPixel(x, y, ColourAt(paint, x, y));
}

void Painter::FillRect(const RECT& rect, const Paint& paint) {
  const LONG left = std::max(rect.left, m_clip.left);
  const LONG right = std::min(rect.right, m_clip.right);
  const LONG top = std::max(rect.top, m_clip.top);
  const LONG bottom = std::min(rect.bottom, m_clip.bottom);
  for (LONG y = top; y < bottom; ++y) {
    Span(y, left, right, paint);
  }
}

void Painter::Line(POINT from, POINT to, const Paint& paint) {
  const i64 dx = static_cast<i64>(to.x) - from.x;
  const i64 dy = static_cast<i64>(to.y) - from.y;
  const i64 adx = dx < 0 ? -dx : dx;
  const i64 ady = dy < 0 ? -dy : dy;
  if (adx == 0 && ady == 0) {
    return;
  }
  // Step i of the major axis moves one pixel; the minor axis follows the
  // exact line, rounded to the nearer pixel (halves toward the start). Only
  // the steps whose major coordinate lies in the clip are visited, so far-off
  // end points cost nothing.
  const bool xMajor = adx >= ady;
  const i64 major0 = xMajor ? from.x : from.y;
  const i64 minor0 = xMajor ? from.y : from.x;
  const i64 majorLength = xMajor ? adx : ady;
  const i64 minorLength = xMajor ? ady : adx;
  const i64 majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const i64 minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const i64 clipLo = xMajor ? m_clip.left : m_clip.top;
  const i64 clipHi = (xMajor ? m_clip.right : m_clip.bottom) - 1;
  i64 first = 0;
  i64 last = majorLength - 1;
  if (majorStep > 0) {
    first = std::max(first, clipLo - major0);
    last = std::min(last, clipHi - major0);
  } else {
    first = std::max(first, major0 - clipHi);
    last = std::min(last, major0 - clipLo);
  }
  for (i64 i = first; i <= last; ++i) {
    const i128 numerator = 2 * static_cast<i128>(i) * minorLength + majorLength - 1;
    const auto offset = static_cast<i64>(numerator / (2 * static_cast<i128>(majorLength)));
    const i64 major = major0 + majorStep * i;
    const i64 minor = minor0 + minorStep * offset;
    const i64 x = xMajor ? major : minor;
    const i64 y = xMajor ? minor : major;
    if (x >= m_clip.left && x < m_clip.right && y >= m_clip.top && y < m_clip.bottom) {
      m_target.SetPixel(static_cast<int>(x), static_cast<int>(y), ColourAt(paint, x, y));
    }
  }
}

void Painter::Ellipse(const RECT& rect, const Paint& pen, const Paint& brush) {
  const Box box = Box::Normalised(rect);
  if (box.Empty()) {
    return;
  }
  const EllipseRows ellipse(box);
  const i64 top = std::max<i64>(box.top, m_clip.top);
  const i64 bottom = std::min<i64>(box.top + box.height, m_clip.bottom);
  for (i64 y = top; y < bottom; ++y) {
    const Range row = ellipse.Row(y);
    const Range inner = ellipse.Inner(y);
    const auto span = [&](i64 lo, i64 hi, const Paint& paint) {  // inclusive
      lo = std::max<i64>(lo, m_clip.left);
      hi = std::min<i64>(hi, m_clip.right - 1);
      if (lo <= hi) {
        Span(static_cast<int>(y), static_cast<int>(lo), static_cast<int>(hi + 1), paint);
      }
    };
    if (inner.Empty()) {
      span(row.lo, row.hi, pen);
    } else {
      span(row.lo, inner.lo - 1, pen);
      span(inner.lo, inner.hi, brush);
      span(inner.hi + 1, row.hi, pen);
    }
  }
}

void Painter::Pie(const RECT& rect, POINT start, POINT end, const Paint& pen, const Paint& brush) {
  const Box box = Box::Normalised(rect);
  if (box.Empty()) {
    return;
  }
  // Step 1: the sector, from the box's centre, y upward.
  const double cx = static_cast<double>(box.left) + static_cast<double>(box.width) / 2.0;
  const double cy = static_cast<double>(box.top) + static_cast<double>(box.height) / 2.0;
  auto radial = [&](POINT p) {
    double x = p.x - cx;
    double y = cy - p.y;
    if (x == 0 && y == 0) {
      x = 1;  // a radial through the centre itself points along three o'clock
    }
    return std::pair{x, y};
  };
  const auto [sx, sy] = radial(start);
  const auto [ex, ey] = radial(end);
  const Sector sector(sx, sy, ex, ey);
  const EllipseRows ellipse(box);

  // Step 2: a pixel belongs to the pie when it lies in the ellipse and its
  // centre in the sector; the pie's outline (arc and radials) is every such
  // pixel with one of its eight neighbours outside the pie, drawn in the pen
  // (as the ellipse's outline); the rest takes the brush.
  const auto inPie = [&](i64 x, i64 y, const Range& row) {
    return row.Contains(x) &&
           sector.Contains(static_cast<double>(x) + 0.5 - cx, cy - (static_cast<double>(y) + 0.5));
  };
  const i64 top = std::max<i64>(box.top, m_clip.top);
  const i64 bottom = std::min<i64>(box.top + box.height, m_clip.bottom);
  for (i64 y = top; y < bottom; ++y) {
    const Range rows[3] = {ellipse.Row(y - 1), ellipse.Row(y), ellipse.Row(y + 1)};
    const i64 lo = std::max<i64>(rows[1].lo, m_clip.left);
    const i64 hi = std::min<i64>(rows[1].hi, m_clip.right - 1);
    for (i64 x = lo; x <= hi; ++x) {
      if (!inPie(x, y, rows[1])) {
        continue;
      }
      bool outline = false;
      for (int dy = -1; dy <= 1 && !outline; ++dy) {
        for (int dx = -1; dx <= 1 && !outline; ++dx) {
          outline = !inPie(x + dx, y + dy, rows[dy + 1]);
        }
      }
      const Paint& paint = outline ? pen : brush;
      m_target.SetPixel(static_cast<int>(x), static_cast<int>(y), ColourAt(paint, x, y));
    }
  }
}

void Painter::Blit(const RECT& to, const Bitmap& source, const RECT& from) {
  const i64 dw = static_cast<i64>(to.right) - to.left;
  const i64 dh = static_cast<i64>(to.bottom) - to.top;
  const i64 sw = static_cast<i64>(from.right) - from.left;
  const i64 sh = static_cast<i64>(from.bottom) - from.top;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) {
    return;
  }
  const Box dest = Box::Normalised(to);
  const Box src = Box::Normalised(from);
  // Step 1: the destination pixels inside the clip, and their source pixels.
  const i64 x0 = std::max<i64>(dest.left, m_clip.left);
  const i64 x1 = std::min<i64>(dest.left + dest.width, m_clip.right);
  const i64 y0 = std::max<i64>(dest.top, m_clip.top);
  const i64 y1 = std::min<i64>(dest.top + dest.height, m_clip.bottom);
  if (x0 >= x1 || y0 >= y1) {
    return;
  }
  const std::vector<i64> columns =
      SampleMap(x0, x1, dest.left, dest.width, src.left, src.width, (dw < 0) != (sw < 0));
  const std::vector<i64> rows =
      SampleMap(y0, y1, dest.top, dest.height, src.top, src.height, (dh < 0) != (sh < 0));
  // Step 2: a copy of the source when it is the bitmap being drawn on, so an
  // overlapping copy reads the pixels as they were.
  std::optional<Bitmap> copy;
  if (&source == &m_target) {
    copy = m_target;
  }
  const Bitmap& pixels = copy ? *copy : source;
  // Step 3: copy pixel by pixel; source pixels outside the source are skipped.
  for (i64 y = y0; y < y1; ++y) {
    const i64 sy = rows[static_cast<std::size_t>(y - y0)];
    if (sy < 0 || sy >= pixels.Height()) {
      continue;
    }
    for (i64 x = x0; x < x1; ++x) {
      const i64 sx = columns[static_cast<std::size_t>(x - x0)];
      if (sx >= 0 && sx < pixels.Width()) {
        m_target.SetPixel(static_cast<int>(x), static_cast<int>(y),
                          pixels.Pixel(static_cast<int>(sx), static_cast<int>(sy)));
      }
    }
  }
}

void Painter::Mask(int x, int y, const std::uint8_t* rows, int pitch, int width, int height,
                   const Paint& ink) {
  const i64 top = std::max<i64>(y, m_clip.top);
  const i64 bottom = std::min<i64>(static_cast<i64>(y) + height, m_clip.bottom);
  const i64 left = std::max<i64>(x, m_clip.left);
  const i64 right = std::min<i64>(static_cast<i64>(x) + width, m_clip.right);
  for (i64 py = top; py < bottom; ++py) {
    const std::uint8_t* row = rows + (py - y) * pitch;
    for (i64 px = left; px < right; ++px) {
      const i64 bit = px - x;
      if (((row[bit >> 3] >> (7 - (bit & 7))) & 1) != 0) {
        m_target.SetPixel(static_cast<int>(px), static_cast<int>(py), ColourAt(ink, px, py));
      }
    }
  }
}

}  // namespace gdi
