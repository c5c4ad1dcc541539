// The terminal view shows the glass turned by 180°, as the module is mounted,
// two pixel rows per character cell.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "devices/lcdmodule/varnex-lcd/TerminalView.h"

namespace lcdmodule {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The cell at `column` of a glass line: each cell is one UTF-8 character,
// the space one byte and the blocks three.
std::string Cell(const std::string& line, int column) {
  std::size_t at = 0;
  auto next = [&](std::size_t i) {
    const unsigned char c = line[i];
    return i + (c < 0x80 ? 1 : c < 0xE0 ? 2 : 3);
  };
  at = next(at);  // the frame's left edge
  for (int i = 0; i < column; ++i) {
    at = next(at);
  }
  return line.substr(at, next(at) - at);
}

TEST(TerminalView, TurnsTheGlassAndShowsTheLeds) {
  Glass glass;
  glass.Set(0, 0, true);     // device top left → view bottom right, lower pixel row
  glass.Set(127, 62, true);  // device near bottom right → view top left, lower pixel row
  glass.Set(127, 63, true);  //   ... and the upper one: a full block
  glass.Set(10, 1, true);    // → view column 117, view row 62: upper half of the last cell
  const std::string text = TerminalView::Render(glass, {true, false, false, false, true}, "ok");
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 1u + 32u + 1u + 2u);
  EXPECT_EQ(Cell(lines[1], 0), "\u2588");
  EXPECT_EQ(Cell(lines[1], 1), " ");
  EXPECT_EQ(Cell(lines[32], 127), "\u2584");
  EXPECT_EQ(Cell(lines[32], 117), "\u2580");
  EXPECT_EQ(Cell(lines[32], 0), " ");
  EXPECT_EQ(lines[34], " LED1 \u25cf  LED2 \u25cb  LED3 \u25cb  LED4 \u25cb  LED5 \u25cf ");
  EXPECT_EQ(lines[35], "ok");
}

}  // namespace
}  // namespace lcdmodule
