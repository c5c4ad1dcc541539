#pragma once
// A bitmap's pixels, as our own code reads and writes them. Two formats:
// one bit per pixel (black and white; the canvas of every client) and
// 24 bits per pixel (any colour; window surfaces, skins, pictures read from
// colour BMP files).

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Types.h"

namespace gdi {

class Bitmap {
 public:
  // Largest side and pixel count a bitmap may have; larger requests fail
  // instead of exhausting memory.
  static constexpr int kMaxSide = 8192;
  static constexpr std::int64_t kMaxPixels = std::int64_t{4096} * 4096;

  // A black bitmap of the given size; `bitsPerPixel` 1 or 24. Empty when the
  // size is not positive, too large, or the format unknown.
  static std::optional<Bitmap> Create(int width, int height, int bitsPerPixel);

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int BitsPerPixel() const { return m_bitsPerPixel; }
  bool IsMono() const { return m_bitsPerPixel == 1; }

  // Callers keep (x, y) inside the bitmap.
  COLORREF Pixel(int x, int y) const;
  // On a one-bit bitmap the colour becomes the nearer of black and white.
  void SetPixel(int x, int y, COLORREF colour);
  bool IsBlack(int x, int y) const { return Pixel(x, y) == RGB(0, 0, 0); }
  void Fill(COLORREF colour);

  // One-bit rows: the leftmost pixel is the most significant bit of a row's
  // first byte; a set bit is white, a clear bit black. Bits past the width
  // are kept clear.
  int MonoStride() const { return m_monoStride; }
  std::uint8_t* MonoRow(int y) {
    return m_mono.data() + static_cast<std::size_t>(y) * m_monoStride;
  }
  const std::uint8_t* MonoRow(int y) const {
    return m_mono.data() + static_cast<std::size_t>(y) * m_monoStride;
  }

  // 24-bit rows: one COLORREF per pixel (the high byte is kept zero).
  COLORREF* RgbRow(int y) { return m_rgb.data() + static_cast<std::size_t>(y) * m_width; }
  const COLORREF* RgbRow(int y) const {
    return m_rgb.data() + static_cast<std::size_t>(y) * m_width;
  }

  // The nearer of black and white for a colour (on brightness; a tie goes to
  // white).
  static bool IsNearerWhite(COLORREF colour);

 private:
  Bitmap(int width, int height, int bitsPerPixel);

  int m_width;
  int m_height;
  int m_bitsPerPixel;
  int m_monoStride = 0;
  std::vector<std::uint8_t> m_mono;
  std::vector<COLORREF> m_rgb;
};

}  // namespace gdi
