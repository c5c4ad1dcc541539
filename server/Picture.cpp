/*
 * Picture keeps its pixels in one row-major vector of width × height colours, and the constructor,
 * SetPixel and Fill mask each colour to 24 bits.
 */
#include "server/Picture.h"

#include <algorithm>

namespace orvane {

// Masking the fill with kWhite keeps kNoColour out of stored pixels.
Picture::Picture(int width, int height, Colour fill)
    : m_width(std::max(width, 0)),
      m_height(std::max(height, 0)),
      m_pixels(static_cast<std::size_t>(m_width) * m_height, fill & kWhite) {}

void Picture::SetPixel(int x, int y, Colour colour) {
  if (Inside(x, y)) {
    m_pixels[static_cast<std::size_t>(y) * m_width + x] = colour & kWhite;
  }
}

void Picture::Fill(Colour colour) {
  std::fill(m_pixels.begin(), m_pixels.end(), colour & kWhite);
}

}  // namespace orvane
