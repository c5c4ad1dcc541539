#pragma once
// The small pixel font of the clients' title tabs: letters 6 pixels high
// (capitals and ascenders), a 4-pixel x-height and a 1-pixel descender,
// proportional widths, one pixel between letters. Only the Latin letters;
// anything else is a 3-pixel gap.

#include <functional>
#include <string_view>

namespace gdi {

class PixelFont {
 public:
  // Rows a glyph may cover: 6 above the baseline and 1 below it.
  static constexpr int kHeight = 6;
  static constexpr int kDescent = 1;

  // The width in pixels of `text` drawn with one pixel between letters.
  static int TextWidth(std::string_view text);

  // Calls `set(x, y)` for every pixel of `text` whose letters start at column
  // `left` and whose tallest letters start at row `top`.
  static void Draw(std::string_view text, int left, int top,
                   const std::function<void(int x, int y)>& set);
};

}  // namespace gdi
