#pragma once
// A screen on the module: first laid out as the text grid of 21 × 8 cells
// that every LCDproc server would show (the cells are what a client's screen
// holds, whatever the display), then drawn to the pixel: each cell 6 × 8
// pixels with the fixed 5 × 8 Unicode bitmap font, the title bar inverted,
// bars, icons and big digits as shapes of whole pixels.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/lcdproc/internal/Screens.h"
#include "platform/Types.h"

namespace lcdproc {

// A shape drawn over the cells, in pixels of the 128 × 64 picture.
struct Shape {
  enum class Kind { kHbar, kVbar, kPbar, kIcon, kDigit, kTitleBar } kind;
  int left = 0;  // pixel of the cell it starts in
  int top = 0;
  int length = 0;    // bars: pixels; pbar: width in pixels
  int value = 0;     // pbar: promille; digit: 0–9, 10 a colon
  std::string name;  // icon

  bool operator==(const Shape&) const = default;
};

struct Layout {
  std::array<std::u32string, kRows> cells;  // kColumns characters each
  std::vector<Shape> shapes;
};

// The screen at tick `tick` (scrollers, frames and the heartbeat move with
// it); an empty layout for no screen.
Layout LayOut(const Screen* screen, std::uint64_t tick);

// The cells as UTF-8, one line per row (for tests and comparisons).
std::string CellText(const Layout& layout);

// The picture of a layout: a new 128 × 64 one-bit bitmap (black is lit),
// owned by the caller; null when it cannot be made.
HBITMAP DrawLayout(const Layout& layout);

// The clock a server that is the default application shows without
// screens: "HH:MM:SS" in big digits and the date below, from local time.
Layout ClockLayout(int hour, int minute, int second, const std::string& date);

}  // namespace lcdproc
