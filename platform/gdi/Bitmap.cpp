/*
 * Stores a bitmap in one of two buffers: packed one-bit rows, or one COLORREF per pixel with the
 * high byte cleared. Create checks size and depth before the private constructor allocates. Pixel,
 * SetPixel and Fill branch on IsMono.
 */
#include "platform/gdi/Bitmap.h"

#include <algorithm>
#include <cassert>

namespace gdi {

std::optional<Bitmap> Bitmap::Create(int width, int height, int bitsPerPixel) {
  // 8192 x 4096 passes the side limit but not the pixel limit of 4096 x 4096.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      static_cast<std::int64_t>(width) * height > kMaxPixels) {
    return std::nullopt;
  }
  if (bitsPerPixel != 1 && bitsPerPixel != 24) {
    return std::nullopt;
  }
  return Bitmap(width, height, bitsPerPixel);
}

Bitmap::Bitmap(int width, int height, int bitsPerPixel)
    : m_width(width), m_height(height), m_bitsPerPixel(bitsPerPixel) {
  if (bitsPerPixel == 1) {
    // Rows round up to whole bytes: width 10 takes 2; zero bytes mean black.
    m_monoStride = (width + 7) / 8;
    m_mono.assign(static_cast<std::size_t>(m_monoStride) * height, 0);
  } else {
    m_rgb.assign(static_cast<std::size_t>(width) * height, RGB(0, 0, 0));
  }
}

bool Bitmap::IsNearerWhite(COLORREF colour) {
  // Rec. 601 weights in integers: 299 + 587 + 114 = 1000.
  const int brightness =
      299 * GetRValue(colour) + 587 * GetGValue(colour) + 114 * GetBValue(colour);
  // A tie goes to white: grey 128 gives exactly 128000, and grey 127 gives 127000.
  return brightness >= 128 * 1000;
}

COLORREF Bitmap::Pixel(int x, int y) const {
  assert(x >= 0 && x < m_width && y >= 0 && y < m_height);
  if (IsMono()) {
    // x = 10 is byte 1, bit 5 counted from the bottom (mask 0x20).
    const bool white = (MonoRow(y)[x >> 3] >> (7 - (x & 7))) & 1;
    return white ? RGB(255, 255, 255) : RGB(0, 0, 0);
  }
  return RgbRow(y)[x];
}

void Bitmap::SetPixel(int x, int y, COLORREF colour) {
  assert(x >= 0 && x < m_width && y >= 0 && y < m_height);
  if (IsMono()) {
    const auto bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
    std::uint8_t& byte = MonoRow(y)[x >> 3];
    byte = IsNearerWhite(colour) ? (byte | bit) : (byte & ~bit);
  } else {
    RgbRow(y)[x] = colour & 0x00FFFFFF;
  }
}

void Bitmap::Fill(COLORREF colour) {
  if (IsMono()) {
    const bool white = IsNearerWhite(colour);
    for (int y = 0; y < m_height; ++y) {
      std::uint8_t* row = MonoRow(y);
      std::fill(row, row + m_monoStride, white ? 0xFF : 0x00);
      if (white && (m_width & 7) != 0) {
        // Width 10: 0xFF << 6 keeps 0xC0, leaving the padding bits clear.
        row[m_monoStride - 1] = static_cast<std::uint8_t>(0xFF << (8 - (m_width & 7)));
      }
    }
  } else {
    std::fill(m_rgb.begin(), m_rgb.end(), colour & 0x00FFFFFF);
  }
}

}  // namespace gdi
