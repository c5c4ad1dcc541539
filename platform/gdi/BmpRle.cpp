#include "platform/gdi/internal/BmpRle.h"

#include <algorithm>
#include <cstddef>

namespace gdi {
namespace {

// Escape codes: a count byte of 0 followed by one of these.
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfPicture = 1;
constexpr std::uint8_t kDelta = 2;

// The pen of the decoder: where the next pixel goes, in file order (row 0 is
// the bottom row). Positions grow without bound; only those inside the
// picture are written.
class RlePen {
 public:
  RlePen(int width, int height, std::vector<std::uint8_t>& indices)
      : m_width(width), m_height(height), m_indices(indices) {
    m_indices.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  }

  void Put(std::uint8_t index) {
    if (m_x < m_width && m_row < m_height) {
      const std::int64_t y = m_height - 1 - m_row;
      m_indices[static_cast<std::size_t>(y * m_width + m_x)] = index;
    }
    ++m_x;
  }
  void EndLine() {
    m_x = 0;
    ++m_row;
  }
  void Move(int right, int up) {
    m_x += right;
    m_row += up;
  }
  // Past the top row nothing can be drawn any more.
  bool Done() const { return m_row >= m_height; }

 private:
  const std::int64_t m_width;
  const std::int64_t m_height;
  std::vector<std::uint8_t>& m_indices;
  std::int64_t m_x = 0;
  std::int64_t m_row = 0;
};

// Pixel `i` of pixels packed at `bitsPerPixel` (8, or 4 with the high
// nibble first).
std::uint8_t Packed(std::span<const std::uint8_t> bytes, int bitsPerPixel, std::size_t i) {
  if (bitsPerPixel == 8) {
    return bytes[i];
  }
  const std::uint8_t byte = bytes[i / 2];
  return i % 2 == 0 ? static_cast<std::uint8_t>(byte >> 4) : static_cast<std::uint8_t>(byte & 0x0F);
}

}  // namespace

std::string ExpandRle(std::span<const std::uint8_t> data, int bitsPerPixel, int width, int height,
                      std::vector<std::uint8_t>& indices) {
  RlePen pen(width, height, indices);
  std::size_t at = 0;
  while (!pen.Done()) {
    if (data.size() - at < 2) {
      return "RLE data ends before its end-of-picture code";
    }
    const std::uint8_t count = data[at];
    const std::uint8_t value = data[at + 1];
    at += 2;
    if (count > 0) {
      // Encoded mode: `count` pixels of one index (RLE4: two alternating).
      const std::span<const std::uint8_t> pair(&value, 1);
      for (std::size_t i = 0; i < count; ++i) {
        pen.Put(bitsPerPixel == 8 ? value : Packed(pair, bitsPerPixel, i % 2));
      }
      continue;
    }
    switch (value) {
      case kEndOfLine:
        pen.EndLine();
        break;
      case kEndOfPicture:
        return {};
      case kDelta:
        if (data.size() - at < 2) {
          return "RLE delta runs past the end of the data";
        }
        pen.Move(data[at], data[at + 1]);
        at += 2;
        break;
      default: {
        // Absolute mode: `value` pixels as they are, padded to a 16-bit
        // boundary.
        const std::size_t bytes = bitsPerPixel == 8 ? value : (value + 1u) / 2;
        if (data.size() - at < bytes) {
          return "RLE absolute run of " + std::to_string(value) +
                 " pixels runs past the end of the data";
        }
        const auto run = data.subspan(at, bytes);
        for (std::size_t i = 0; i < value; ++i) {
          pen.Put(Packed(run, bitsPerPixel, i));
        }
        at += std::min(data.size() - at, bytes + bytes % 2);
        break;
      }
    }
  }
  return {};
}

}  // namespace gdi
