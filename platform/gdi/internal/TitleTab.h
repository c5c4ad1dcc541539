#pragma once
// The clients' backgrounds: a white 128 × 64 one-bit picture with a black
// title tab in the top-left corner, 9 rows high, whose right edge slants one
// pixel to the left per row, holding the client's name in white pixel
// letters in rows 1 to 6 (a descender reaches row 7).

#include <string_view>

#include "platform/gdi/Bitmap.h"

namespace gdi {

inline constexpr int kCanvasWidth = 128;
inline constexpr int kCanvasHeight = 64;
inline constexpr int kTitleTabRows = 9;

// Paints the tab onto `canvas`: `tabWidth` black pixels in row 0, one fewer
// in each row below down to row 8, and `name` centred on the tab in white.
void DrawTitleTab(Bitmap& canvas, std::string_view name, int tabWidth);

// A white canvas-sized one-bit bitmap with the tab of DrawTitleTab.
Bitmap TitleTabBackground(std::string_view name, int tabWidth);

}  // namespace gdi
