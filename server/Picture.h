#pragma once
// A picture as the device component takes it: a width, a height and a 24-bit
// colour (0xRRGGBB) for every pixel. A pixel is lit on the display exactly
// when its colour is black. Reading a position outside the picture yields
// kNoColour, which is no colour at all: it counts as unlit and differs from
// every colour a picture can hold.

#include <cstdint>
#include <span>
#include <vector>

namespace orvane {

using Colour = std::uint32_t;

inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kWhite = 0xFFFFFF;
inline constexpr Colour kNoColour = 0xFF000000;

class Picture {
 public:
  Picture() = default;
  // Negative sizes count as 0.
  Picture(int width, int height, Colour fill = kWhite);

  int Width() const { return m_width; }
  int Height() const { return m_height; }

  Colour Pixel(int x, int y) const {
    return Inside(x, y) ? m_pixels[static_cast<std::size_t>(y) * m_width + x] : kNoColour;
  }
  // Positions outside are ignored; the colour keeps its lower 24 bits.
  void SetPixel(int x, int y, Colour colour);
  void Fill(Colour colour);

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
  static bool IsLit(Colour colour) { return colour == kBlack; }

  // The pixels row by row, top row first.
  std::span<const Colour> Pixels() const { return m_pixels; }
  std::span<Colour> MutablePixels() { return m_pixels; }

  bool operator==(const Picture& other) const = default;

 private:
  int m_width = 0;
  int m_height = 0;
  std::vector<Colour> m_pixels;
};

}  // namespace orvane
