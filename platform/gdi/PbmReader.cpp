/*
 * Decodes PBM pictures into a new bitmap whose pixels are black for 1 and white for 0, in both the
 * plain form (P1, one '0' or '1' character per pixel) and the raw form (P4, packed bits). ReadPbm
 * checks the two-byte magic itself and hands the rest of the file to a Scanner, which reads the
 * width and height. The plain form keeps using the same scanner for the pixels. The raw form takes
 * only the scanner's position and indexes the bytes directly.
 */
#include <cctype>
#include <string>

#include "platform/gdi/internal/PbmFile.h"

namespace gdi {
namespace {

// A cursor over the bytes after the magic, so its positions are 2 less than the file offsets.
class Scanner {
 public:
  explicit Scanner(std::span<const std::uint8_t> data) : m_data(data) {}

  // Skips white space and comments ('#' to the end of the line).
  void SkipSpace() {
    while (m_at < m_data.size()) {
      if (m_data[m_at] == '#') {
        while (m_at < m_data.size() && m_data[m_at] != '\n' && m_data[m_at] != '\r') {
          ++m_at;
        }
      } else if (std::isspace(m_data[m_at]) != 0) {
        ++m_at;
      } else {
        return;
      }
    }
  }
  // A decimal number of at most 9 digits, or -1.
  long Number() {
    SkipSpace();
    long value = 0;
    int digits = 0;
    while (m_at < m_data.size() && std::isdigit(m_data[m_at]) != 0 && digits < 9) {
      value = value * 10 + (m_data[m_at] - '0');
      ++m_at;
      ++digits;
    }
    // Nine digits at most keeps value below one billion, within any long. A tenth digit makes the
    // number invalid rather than splitting it: "1234567890" reads 9 digits, sees '0' next and
    // gives -1.
    if (digits == 0 || (m_at < m_data.size() && std::isdigit(m_data[m_at]) != 0)) {
      return -1;
    }
    return value;
  }
  std::size_t At() const { return m_at; }
  void Advance() { ++m_at; }
  bool AtEnd() const { return m_at >= m_data.size(); }
  std::uint8_t Peek() const { return m_data[m_at]; }

 private:
  std::span<const std::uint8_t> m_data;
  std::size_t m_at = 0;
};

BitmapResult Fail(std::string message) {
  return BitmapResult{std::nullopt, std::move(message)};
}

}  // namespace

BitmapResult ReadPbm(std::span<const std::uint8_t> data) {
  if (data.size() < 2 || data[0] != 'P' || (data[1] != '1' && data[1] != '4')) {
    return Fail("not a PBM file (no \"P1\" or \"P4\" header)");
  }
  const bool raw = data[1] == '4';
  Scanner scan(data.subspan(2));
  const long width = scan.Number();
  const long height = scan.Number();
  if (width <= 0 || height <= 0) {
    return Fail("picture size is missing or not valid");
  }
  if (width > kMaxBmpSide || height > kMaxBmpSide) {
    return Fail("picture of " + std::to_string(width) + " x " + std::to_string(height) +
                " is larger than " + std::to_string(kMaxBmpSide) + " x " +
                std::to_string(kMaxBmpSide));
  }
  auto bitmap = Bitmap::Create(static_cast<int>(width), static_cast<int>(height), 1);
  if (!bitmap) {
    return Fail("no memory for the picture");
  }
  if (raw) {
    // Exactly one white-space byte separates the header from the rows.
    if (scan.AtEnd() || std::isspace(scan.Peek()) == 0) {
      return Fail("no white space after the header");
    }
    // The scanner stopped on the separator after the height, so the rows begin one byte past it;
    // adding 2 turns the scanner position back into a file offset.
    const std::size_t start = 2 + scan.At() + 1;
    // Rows are padded to whole bytes: a width of 10 takes 2 bytes per row.
    const std::size_t rowBytes = static_cast<std::size_t>((width + 7) / 8);
    if (start > data.size() || data.size() - start < rowBytes * static_cast<std::size_t>(height)) {
      return Fail("pixel data runs past the end of the file");
    }
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Bits run from the high end of each byte: for x = 9 the byte is the row's second and the
        // shift is 6.
        const std::uint8_t byte = data[start + static_cast<std::size_t>(y) * rowBytes + x / 8];
        const bool black = (byte >> (7 - x % 8)) & 1;
        bitmap->SetPixel(x, y, black ? RGB(0, 0, 0) : RGB(255, 255, 255));
      }
    }
    return BitmapResult{std::move(bitmap), {}};
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Each pixel is one character, so pixels may be separated by white space, by comments or by
      // nothing: "0110" gives four pixels.
      scan.SkipSpace();
      if (scan.AtEnd() || (scan.Peek() != '0' && scan.Peek() != '1')) {
        return Fail("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                    ") is missing or not 0 or 1");
      }
      bitmap->SetPixel(x, y, scan.Peek() == '1' ? RGB(0, 0, 0) : RGB(255, 255, 255));
      scan.Advance();
    }
  }
  return BitmapResult{std::move(bitmap), {}};
}

}  // namespace gdi
