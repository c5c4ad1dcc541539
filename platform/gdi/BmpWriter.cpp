// Writing BMP files: a 14-byte file header, a 40-byte info header, for one
// bit per pixel the colour table black, white, then the rows bottom-up, each
// padded to 4 bytes.

#include <cstring>
#include <fstream>

#include "platform/gdi/BmpFile.h"

namespace gdi {
namespace {

// Stores the low 16 bits of value little-endian at `at`; the casts drop any higher bits. The
// vector must already hold at + 2 bytes.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Little-endian 32-bit store, written as two 16-bit halves: low half first, then high half.
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  Put16(out, at, value & 0xFFFF);
  Put16(out, at + 2, value >> 16);
}

// 96 dots per inch in pixels per metre.
constexpr std::uint32_t kPixelsPerMetre = 3780;

}  // namespace

std::vector<std::uint8_t> WriteBmp(const Bitmap& bitmap) {
  const int width = bitmap.Width();
  const int height = bitmap.Height();
  const int bpp = bitmap.BitsPerPixel();
  // Rows are rounded up to whole 32-bit words. For example, width 10 at 1 bpp gives (10 + 31) / 32
  // * 4 = 4 bytes, and width 10 at 24 bpp gives (240 + 31) / 32 * 4 = 32 bytes, of which 30 are
  // pixels.
  const std::size_t stride = (static_cast<std::size_t>(width) * bpp + 31) / 32 * 4;
  const std::size_t paletteSize = bpp == 1 ? 8 : 0;
  // The pixel data starts at 62 for one bit per pixel and at 54 otherwise.
  const std::size_t offset = 14 + 40 + paletteSize;
  const std::size_t total = offset + stride * static_cast<std::size_t>(height);

  // Zero-filling leaves the reserved fields, the unset header fields and each row's padding bytes
  // at zero.
  std::vector<std::uint8_t> out(total, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, static_cast<std::uint32_t>(total));
  Put32(out, 10, static_cast<std::uint32_t>(offset));
  Put32(out, 14, 40);
  Put32(out, 18, static_cast<std::uint32_t>(width));
  // A positive height marks the rows as stored bottom-up.
  Put32(out, 22, static_cast<std::uint32_t>(height));
  Put16(out, 26, 1);
  Put16(out, 28, static_cast<std::uint32_t>(bpp));
  Put32(out, 30, 0);  // BI_RGB
  Put32(out, 34, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(height)));
  Put32(out, 38, kPixelsPerMetre);
  Put32(out, 42, kPixelsPerMetre);
  // Declares two palette colours for one bit per pixel, and none otherwise.
  Put32(out, 46, bpp == 1 ? 2 : 0);
  if (bpp == 1) {
    // Entry 0 black, entry 1 white: the file's bits are the bitmap's own.
    Put32(out, 54, 0x00000000);
    Put32(out, 58, 0x00FFFFFF);
  }
  for (int y = 0; y < height; ++y) {
    // Bitmap row y goes to file row height - 1 - y. For example, with height 3, row 0 is written
    // last, in file row 2.
    std::uint8_t* row = out.data() + offset + stride * static_cast<std::size_t>(height - 1 - y);
    if (bpp == 1) {
      // The bitmap's packed bits are copied unchanged, since the palette maps 0 to black and 1 to
      // white.
      std::memcpy(row, bitmap.MonoRow(y), static_cast<std::size_t>(bitmap.MonoStride()));
    } else {
      const COLORREF* pixels = bitmap.RgbRow(y);
      for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
        // Any depth other than one bit is written as three bytes per pixel in blue, green, red
        // order.
        row[3 * x] = GetBValue(pixels[x]);
        row[3 * x + 1] = GetGValue(pixels[x]);
        row[3 * x + 2] = GetRValue(pixels[x]);
      }
    }
  }
  return out;
}

bool WriteBmpFile(const std::filesystem::path& path, const Bitmap& bitmap, std::string* error) {
  const std::vector<std::uint8_t> bytes = WriteBmp(bitmap);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) {
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
  }
  // The stream's state covers both a failed open and a failed write or close, so either case
  // reports the error.
  if (!file) {
    if (error != nullptr) {
      *error = path.string() + ": cannot be written";
    }
    return false;
  }
  return true;
}

}  // namespace gdi
