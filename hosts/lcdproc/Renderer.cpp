/*
 * Turns a screen's widgets into a Layout, which is a grid of character cells plus a list of pixel
 * shapes, and draws a Layout onto a 128 × 64 one-bit picture. LayOut passes each top-level widget
 * to LayOutWidget, which writes text into cells and queues shapes; a frame lays out its children
 * in a private layout and copies back only what falls inside it. DrawLayout paints the title bar,
 * then the cell characters through a GDI font, then the shapes pixel by pixel through DrawShape.
 * ClockLayout builds a clock layout directly, and the tick passed to LayOut drives scrolling,
 * frame motion and the heartbeat.
 */
#include "hosts/lcdproc/internal/Renderer.h"

#include <algorithm>
#include <map>

#include "hosts/lcdproc/internal/Arguments.h"
#include "platform/gdi/Gdi.h"

namespace lcdproc {
namespace {

// Title bars, hbars and pbars are cut at this width; other shapes are cut only by the picture's
// own edges in SetPixel.
constexpr int kWidth = kColumns * kCellWidth;  // 126: the grid, two columns spare
constexpr int kPictureWidth = 128;
constexpr int kPictureHeight = 64;

// The icons of the protocol, 5 × 8 pixels each: a row per string, '#' lit.
const std::map<std::string, std::array<const char*, 8>>& Icons() {
  // Built once on first use and shared by every later call; an icon name not in the map makes
  // DrawShape draw nothing.
  static const std::map<std::string, std::array<const char*, 8>> kIcons = {
      {"BLOCK_FILLED", {"#####", "#####", "#####", "#####", "#####", "#####", "#####", "#####"}},
      {"HEART_OPEN", {".....", ".#.#.", "#.#.#", "#...#", "#...#", ".#.#.", "..#..", "....."}},
      {"HEART_FILLED", {".....", ".#.#.", "#####", "#####", "#####", ".###.", "..#..", "....."}},
      {"ARROW_UP", {"..#..", ".###.", "#.#.#", "..#..", "..#..", "..#..", "..#..", "....."}},
      {"ARROW_DOWN", {"..#..", "..#..", "..#..", "..#..", "#.#.#", ".###.", "..#..", "....."}},
      {"ARROW_LEFT", {".....", "..#..", ".#...", "#####", ".#...", "..#..", ".....", "....."}},
      {"ARROW_RIGHT", {".....", "..#..", "...#.", "#####", "...#.", "..#..", ".....", "....."}},
      {"CHECKBOX_OFF", {".....", "#####", "#...#", "#...#", "#...#", "#####", ".....", "....."}},
      {"CHECKBOX_ON", {"....#", "###.#", "#.##.", "##.##", "#...#", "#####", ".....", "....."}},
      {"CHECKBOX_GRAY", {".....", "#####", "#.#.#", "##.##", "#.#.#", "#####", ".....", "....."}},
      {"SELECTOR_AT_LEFT",
       {"#....", "##...", "###..", "####.", "###..", "##...", "#....", "....."}},
      {"SELECTOR_AT_RIGHT",
       {"....#", "...##", "..###", ".####", "..###", "...##", "....#", "....."}},
      {"ELLIPSIS", {".....", ".....", ".....", ".....", ".....", ".....", "#.#.#", "....."}},
      {"STOP", {".....", "#####", "#####", "#####", "#####", "#####", ".....", "....."}},
      {"PAUSE", {".....", "##.##", "##.##", "##.##", "##.##", "##.##", ".....", "....."}},
      {"PLAY", {".#...", ".##..", ".###.", ".####", ".###.", ".##..", ".#...", "....."}},
      {"PLAYR", {"...#.", "..##.", ".###.", "####.", ".###.", "..##.", "...#.", "....."}},
      {"FF", {".....", "#..#.", "##.##", "#####", "##.##", "#..#.", ".....", "....."}},
      {"FR", {".....", ".#..#", "##.##", "#####", "##.##", ".#..#", ".....", "....."}},
      {"NEXT", {".....", "#...#", "##..#", "###.#", "##..#", "#...#", ".....", "....."}},
      {"PREV", {".....", "#...#", "#..##", "#.###", "#..##", "#...#", ".....", "....."}},
      {"REC", {".....", ".###.", "#####", "#####", "#####", ".###.", ".....", "....."}},
  };
  return kIcons;
}

// Segments of a big digit in its 3 × 4 cells (18 × 32 pixels): a, b, c, d,
// e, f, g as rectangles (left, top, right, bottom) inside the box.
constexpr std::array<std::array<int, 4>, 7> kSegments = {{
    {3, 1, 15, 4},     // a: top
    {12, 1, 15, 16},   // b: upper right
    {12, 15, 15, 31},  // c: lower right
    {3, 28, 15, 31},   // d: bottom
    {3, 15, 6, 31},    // e: lower left
    {3, 1, 6, 16},     // f: upper left
    {3, 14, 15, 17},   // g: middle
}};
constexpr std::array<std::uint8_t, 10> kDigitSegments = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                                         0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Characters outside the grid are dropped, so text running past the right edge is cut off and does
// not wrap.
void Put(Layout& layout, int column, int row, char32_t ch) {
  if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return;
  layout.cells[row][column] = ch;
}

void PutText(Layout& layout, int column, int row, const std::u32string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    Put(layout, column + static_cast<int>(i), row, text[i]);
  }
}

// How far a scroller or frame has moved at `tick`.
std::uint64_t Steps(int speed, std::uint64_t tick) {
  // A positive speed is ticks per step and a negative one is steps per tick: speed 4 at tick 10
  // gives 2 steps, and speed -3 at tick 10 gives 30. Widening to long long before negating keeps
  // the most negative int from overflowing.
  if (speed == 0) return 0;
  return speed > 0 ? tick / static_cast<std::uint64_t>(speed)
                   : tick * static_cast<std::uint64_t>(-static_cast<long long>(speed));
}

void LayOutScroller(Layout& layout, const Widget& w, int dx, int dy, std::uint64_t tick) {
  // Coordinates are 1-based and inclusive, so x = 1 and right = 21 give a width of 21.
  const int width = w.right - w.x + 1;
  const int height = w.bottom - w.y + 1;
  if (width <= 0 || height <= 0) return;
  const std::u32string text = DecodeUtf8Text(w.text);
  const int left = w.x - 1 + dx;
  const int top = w.y - 1 + dy;
  const std::uint64_t steps = Steps(w.speed, tick);
  if (w.direction == 'v') {
    // Lines of the scroller's width, one more at each step, round again.
    const std::size_t lines = (text.size() + width - 1) / static_cast<std::size_t>(width);
    const std::size_t first = lines > static_cast<std::size_t>(height) ? steps % lines : 0;
    for (int row = 0; row < height; ++row) {
      const std::size_t line = first + static_cast<std::size_t>(row);
      if (line >= lines) break;
      PutText(layout, left, top + row, text.substr(line * width, width));
    }
    return;
  }
  // A horizontal text that fits stands still at the scroller's left edge.
  if (text.size() <= static_cast<std::size_t>(width) && w.direction == 'h') {
    PutText(layout, left, top, text);
    return;
  }
  // Marquee: the text and a blank screen's width after it, round and round;
  // 'h' starts over from the text's beginning once its end has shown.
  std::u32string shown;
  // With 5 characters at width 10 the loop holds 15: at step 12 it shows loop[12..14] and then
  // wraps to loop[0..6].
  if (w.direction == 'm') {
    const std::u32string loop = text + std::u32string(width, U' ');
    const std::size_t at = steps % loop.size();
    for (int i = 0; i < width; ++i) shown += loop[(at + i) % loop.size()];
  } else {
    // 30 characters at width 20 give 11 starting offsets, 0 to 10, after which the text starts
    // again from offset 0.
    const std::size_t positions = text.size() - width + 1;
    shown = text.substr(steps % positions, width);
  }
  PutText(layout, left, top, shown);
}

void LayOutWidget(Layout& layout, const Screen& screen, const Widget& w, int dx, int dy,
                  std::uint64_t tick) {
  // Pixel position of the widget's cell, from its 1-based cell coordinates plus any frame offset.
  const int left = (w.x - 1 + dx) * kCellWidth;
  const int top = (w.y - 1 + dy) * kCellHeight;
  switch (w.type) {
    case WidgetType::kString:
      PutText(layout, w.x - 1 + dx, w.y - 1 + dy, DecodeUtf8Text(w.text));
      break;
    case WidgetType::kTitle: {
      // Always placed on row 0 whatever the widget's position, padded with '#' to the full width;
      // DrawLayout shows those '#' cells as part of the bar.
      std::u32string line = U"## " + DecodeUtf8Text(w.text) + U" ";
      line.resize(std::max<std::size_t>(line.size(), kColumns), U'#');
      PutText(layout, 0, 0, line.substr(0, kColumns));
      layout.shapes.push_back(Shape{Shape::Kind::kTitleBar, 0, 0, kWidth, 0, {}});
      break;
    }
    case WidgetType::kHbar:
      // The length is used as a count of pixels drawn rightward from the cell's left edge.
      layout.shapes.push_back(Shape{Shape::Kind::kHbar, left, top, w.length, 0, {}});
      break;
    case WidgetType::kVbar:
      // The length is used as a count of pixels drawn upward from the cell's bottom.
      layout.shapes.push_back(Shape{Shape::Kind::kVbar, left, top, w.length, 0, {}});
      break;
    case WidgetType::kPbar:
      layout.shapes.push_back(
          Shape{Shape::Kind::kPbar, left, top, w.width * kCellWidth, w.length, {}});
      break;
    case WidgetType::kIcon:
      layout.shapes.push_back(Shape{Shape::Kind::kIcon, left, top, 0, 0, w.text});
      break;
    case WidgetType::kNum:
      // Big digits stand in the middle four rows.
      layout.shapes.push_back(
          Shape{Shape::Kind::kDigit, left, (kRows - 4) / 2 * kCellHeight, 0, w.length, {}});
      break;
    case WidgetType::kScroller:
      LayOutScroller(layout, w, dx, dy, tick);
      break;
    case WidgetType::kFrame: {
      // The frame's widgets, moved up a line at each step when its inside is
      // taller than the frame, and cut to the frame.
      Layout inner;
      // The children are laid out with the frame's top-left corner as their origin, shifted up by
      // the scroll offset.
      inner.cells.fill(std::u32string(kColumns, U' '));
      const int visible = w.bottom - w.y + 1;
      int offset = 0;
      // The offset cycles from 0 to height - visible: a height of 6 in 3 visible rows gives 0, 1,
      // 2, 3 and then 0 again.
      if (w.direction == 'v' && w.height > visible && visible > 0) {
        offset = static_cast<int>(Steps(w.speed, tick) %
                                  static_cast<std::uint64_t>(w.height - visible + 1));
      }
      for (const Widget& child : screen.widgets) {
        // Only set widgets whose frame field names this frame are laid out; a frame inside a frame
        // goes through this case again.
        if (child.frame == w.id && child.set) {
          LayOutWidget(inner, screen, child, w.x - 1, w.y - 1 - offset, tick);
        }
      }
      // Only the frame's own cell rectangle is copied, so inner text outside it is lost.
      for (int row = w.y - 1; row < w.bottom && row < kRows; ++row) {
        for (int column = w.x - 1; column < w.right && column < kColumns; ++column) {
          if (row >= 0 && column >= 0) layout.cells[row][column] = inner.cells[row][column];
        }
      }
      for (const Shape& shape : inner.shapes) {
        // Shapes are kept or dropped by their top edge against the frame's rows; their horizontal
        // extent is not cut.
        if (shape.top >= (w.y - 1) * kCellHeight && shape.top < w.bottom * kCellHeight) {
          layout.shapes.push_back(shape);
        }
      }
      break;
    }
  }
}

// Ink is black on the white background that DrawLayout fills; points off the picture are ignored.
void SetPixel(gdi::Bitmap& bitmap, int x, int y) {
  if (x >= 0 && y >= 0 && x < bitmap.Width() && y < bitmap.Height()) {
    bitmap.SetPixel(x, y, RGB(0, 0, 0));
  }
}

// Right and bottom are exclusive.
void FillPixels(gdi::Bitmap& bitmap, int left, int top, int right, int bottom) {
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) SetPixel(bitmap, x, y);
  }
}

void DrawShape(gdi::Bitmap& bitmap, const Shape& shape) {
  switch (shape.kind) {
    case Shape::Kind::kTitleBar:
      break;  // drawn with the text
    case Shape::Kind::kHbar:
      // From the cell's left edge, rows 1 to 6 of the cell.
      FillPixels(bitmap, shape.left, shape.top + 1, std::min(shape.left + shape.length, kWidth),
                 shape.top + kCellHeight - 1);
      break;
    case Shape::Kind::kVbar:
      // Up from the bottom of the cell, columns 0 to 4 of each cell.
      FillPixels(bitmap, shape.left, std::max(0, shape.top + kCellHeight - shape.length),
                 shape.left + kCellWidth - 1, shape.top + kCellHeight);
      break;
    case Shape::Kind::kPbar: {
      // The outline is inclusive at right, on pixel rows 1 and 6 of the cell. With a length of 60,
      // right is left + 59 and inside is 58, so a value of 500 fills 29 pixels.
      const int right = std::min(shape.left + shape.length, kWidth) - 1;
      // Too narrow to have any inside, so nothing is drawn.
      if (right <= shape.left + 1) break;
      for (int x = shape.left; x <= right; ++x) {
        SetPixel(bitmap, x, shape.top + 1);
        SetPixel(bitmap, x, shape.top + 6);
      }
      for (int y = shape.top + 1; y <= shape.top + 6; ++y) {
        SetPixel(bitmap, shape.left, y);
        SetPixel(bitmap, right, y);
      }
      const int inside = right - shape.left - 1;
      FillPixels(bitmap, shape.left + 1, shape.top + 2,
                 shape.left + 1 + inside * shape.value / 1000, shape.top + 6);
      break;
    }
    case Shape::Kind::kIcon: {
      const auto it = Icons().find(shape.name);
      if (it == Icons().end()) break;
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 5; ++x) {
          if (it->second[y][x] == '#') SetPixel(bitmap, shape.left + x, shape.top + y);
        }
      }
      break;
    }
    case Shape::Kind::kDigit:
      // The colon is two 3 × 3 dots.
      if (shape.value == 10) {
        FillPixels(bitmap, shape.left + 2, shape.top + 9, shape.left + 5, shape.top + 12);
        FillPixels(bitmap, shape.left + 2, shape.top + 20, shape.left + 5, shape.top + 23);
        break;
      }
      for (std::size_t s = 0; s < kSegments.size(); ++s) {
        // Bit s of the digit's entry selects segment s of kSegments, and the value is taken modulo
        // 10.
        if ((kDigitSegments[static_cast<std::size_t>(shape.value) % 10] >> s & 1) == 0) continue;
        const auto& r = kSegments[s];
        FillPixels(bitmap, shape.left + r[0], shape.top + r[1], shape.left + r[2],
                   shape.top + r[3]);
      }
      break;
  }
}

}  // namespace

Layout LayOut(const Screen* screen, std::uint64_t tick) {
  Layout layout;
  layout.cells.fill(std::u32string(kColumns, U' '));
  if (screen == nullptr) return layout;
  for (const Widget& widget : screen->widgets) {
    if (widget.set && widget.frame.empty()) LayOutWidget(layout, *screen, widget, 0, 0, tick);
  }
  // The heartbeat: the top right cell beats once a second while the screen
  // lets it.
  if (screen->heartbeat != Heartbeat::kOff) {
    // The heart is filled for ticks 0 to 3, open for ticks 4 to 7, and so on. The cell is blanked
    // so that no character draws under the icon.
    const bool filled = tick / 4 % 2 == 0;
    layout.cells[0][kColumns - 1] = U' ';
    layout.shapes.push_back(Shape{Shape::Kind::kIcon, (kColumns - 1) * kCellWidth, 0, 0, 0,
                                  filled ? "HEART_FILLED" : "HEART_OPEN"});
  }
  return layout;
}

std::string CellText(const Layout& layout) {
  std::string text;
  // One UTF-8 line per row, each ending with a newline.
  for (const std::u32string& row : layout.cells) text += EncodeUtf8(row) + "\n";
  return text;
}

HBITMAP DrawLayout(const Layout& layout) {
  // A one-bit picture filled white. The handle is returned to the caller, and null is returned if
  // either creation fails.
  auto made = gdi::Bitmap::Create(kPictureWidth, kPictureHeight, 1);
  if (!made) return nullptr;
  made->Fill(RGB(255, 255, 255));
  const HBITMAP bitmap = gdi::CreateBitmapHandle(std::move(*made));
  if (bitmap == nullptr) return nullptr;
  const HDC dc = gdi::CreateCompatibleDC(nullptr);
  const HFONT font =
      gdi::CreateFontA(kCellHeight, 0, 0, 0, gdi::FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Fixed");
  const HGDIOBJ oldBitmap = gdi::SelectObject(dc, bitmap);
  const HGDIOBJ oldFont = gdi::SelectObject(dc, font);
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  // Points at the same bitmap that is selected into the DC, so GDI text and direct pixel writes
  // land on one picture. If it is null, the bar and shapes are skipped but text is still drawn.
  gdi::Bitmap* pixels = gdi::MutableBitmapOf(bitmap);
  const bool titleBar = std::any_of(layout.shapes.begin(), layout.shapes.end(), [](const Shape& s) {
    return s.kind == Shape::Kind::kTitleBar;
  });
  // Step 1: the title bar, the top row lit, its text dark.
  if (titleBar && pixels != nullptr) FillPixels(*pixels, 0, 0, kWidth, kCellHeight);
  // Step 2: the cells, one character each ('#' of the title bar is the bar).
  for (int row = 0; row < kRows; ++row) {
    const bool inBar = titleBar && row == 0;
    // White text on the dark title row, black text elsewhere; the bar must already be filled for
    // white glyphs to show.
    gdi::SetTextColor(dc, inBar ? RGB(255, 255, 255) : RGB(0, 0, 0));
    for (int column = 0; column < kColumns; ++column) {
      const char32_t ch = layout.cells[row][column];
      // Spaces draw nothing, and a '#' on row 0 is skipped only when a title bar is present.
      if (ch == U' ' || (inBar && ch == U'#')) continue;
      const std::string glyph = EncodeUtf8(std::u32string_view(&ch, 1));
      RECT cell{column * kCellWidth, row * kCellHeight, (column + 1) * kCellWidth,
                (row + 1) * kCellHeight};
      gdi::DrawTextA(dc, glyph.c_str(), static_cast<int>(glyph.size()), &cell, gdi::DT_NOPREFIX);
    }
  }
  // Step 3: the shapes over the cells.
  if (pixels != nullptr) {
    // Shapes come last, so they overwrite any text beneath them.
    for (const Shape& shape : layout.shapes) DrawShape(*pixels, shape);
  }
  // The original objects are selected back before the font and DC are deleted; the bitmap itself
  // survives for the caller.
  gdi::SelectObject(dc, oldFont);
  gdi::SelectObject(dc, oldBitmap);
  gdi::DeleteObject(font);
  gdi::DeleteDC(dc);
  return bitmap;
}

Layout ClockLayout(int hour, int minute, int second, const std::string& date) {
  Layout layout;
  layout.cells.fill(std::u32string(kColumns, U' '));
  // Hour tens, hour units, a colon (10), minute tens and minute units. From column 2 they land at
  // columns 2, 5, 8, 9 and 12, leaving column 15 for the seconds.
  const int digits[] = {hour / 10, hour % 10, 10, minute / 10, minute % 10};
  int column = 2;
  for (const int digit : digits) {
    // Placed one row higher than the digits of kNum widgets in LayOutWidget.
    layout.shapes.push_back(Shape{Shape::Kind::kDigit,
                                  column * kCellWidth,
                                  (kRows - 4) / 2 * kCellHeight - kCellHeight,
                                  0,
                                  digit,
                                  {}});
    column += digit == 10 ? 1 : 3;
  }
  const std::u32string seconds = {U':', static_cast<char32_t>(U'0' + second / 10),
                                  static_cast<char32_t>(U'0' + second % 10)};
  // The seconds are plain text ":ss" on row 4, right after the last digit.
  PutText(layout, column, 4, seconds);
  const std::u32string day = DecodeUtf8Text(date);
  // The date is centred on row 6; a date wider than the grid starts at column 0 and is cut at the
  // right edge.
  PutText(layout, std::max(0, (kColumns - static_cast<int>(day.size())) / 2), 6, day);
  return layout;
}

}  // namespace lcdproc
