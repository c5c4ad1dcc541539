// Reading BMP files. The layout is read field by field from little-endian
// bytes; nothing is cast from the input, and every position is computed in
// 64 bits and compared with the real length before a byte is touched.

#include <bit>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/gdi/BmpFile.h"
#include "platform/gdi/internal/BmpRle.h"

namespace gdi {
namespace {

// Values of the info header's compression field; ReadMasks refuses any other value.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;

// The file header holds "BM" and, at byte 10, the pixel data offset; the info header starts right
// after it.
constexpr std::int64_t kFileHeaderSize = 14;

// A file larger than the largest picture at 32 bits per pixel, with room for
// headers and trailing bytes, is not read into memory at all.
constexpr std::uintmax_t kMaxFileSize = 128u << 20;

// A read-only view of the input: callers check bounds with Has, and multi-byte values are
// assembled little-endian from single bytes.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> data) : m_data(data) {}

  std::int64_t Size() const { return static_cast<std::int64_t>(m_data.size()); }
  bool Has(std::int64_t offset, std::int64_t count) const {
    // Written as offset <= Size() - count so that no sum can overflow; in a 100-byte file Has(98,
    // 4) is false and Has(100, 0) true.
    return offset >= 0 && count >= 0 && offset <= Size() - count;
  }
  // Callers check Has() first.
  std::uint8_t U8(std::int64_t offset) const { return m_data[static_cast<std::size_t>(offset)]; }
  std::uint16_t U16(std::int64_t offset) const {
    return static_cast<std::uint16_t>(U8(offset) | (U8(offset + 1) << 8));
  }
  std::uint32_t U32(std::int64_t offset) const {
    return static_cast<std::uint32_t>(U16(offset)) |
           (static_cast<std::uint32_t>(U16(offset + 2)) << 16);
  }
  // The 32 bits are read as signed, so 0xFFFFFF9C gives -100, a top-down height.
  std::int32_t I32(std::int64_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
  // The bytes from `offset` to the end; callers check Has(offset, 0) first.
  std::span<const std::uint8_t> From(std::int64_t offset) const {
    return m_data.subspan(static_cast<std::size_t>(offset));
  }

 private:
  std::span<const std::uint8_t> m_data;
};

// One colour channel of a bit-field pixel.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  // A zero mask keeps shift and bits at 0, and Contiguous then rejects it.
  static Channel FromMask(std::uint32_t mask) {
    Channel channel;
    channel.mask = mask;
    if (mask != 0) {
      channel.shift = std::countr_zero(mask);
      channel.bits = std::popcount(mask);
    }
    return channel;
  }
  bool Contiguous() const {
    const std::uint32_t run = mask >> shift;
    // The set bits must form one unbroken run: 0x7C00 shifted down is 0x1F, and 0x1F & 0x20 is 0;
    // mask 0x5 gives 5 & 6 = 4 and fails.
    return mask != 0 && (run & (run + 1)) == 0;
  }
  BYTE Extract(std::uint32_t pixel) const {
    const std::uint32_t value = (pixel & mask) >> shift;
    // Wide channels keep their top 8 bits: a 10-bit value of 1023 becomes 255.
    if (bits >= 8) {
      return static_cast<BYTE>(value >> (bits - 8));
    }
    // Narrow channels are scaled to 0..255 with rounding: a 5-bit 16 gives (16*255 + 15) / 31 =
    // 132, and 31 gives 255.
    const std::uint32_t top = (1u << bits) - 1;
    return static_cast<BYTE>((value * 255 + top / 2) / top);
  }
};

// Everything the steps learn from the headers; each step fills fields that later ones read, so
// ReadBmp calls them in a fixed order.
struct Layout {
  std::int64_t headerSize = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  // always positive
  bool topDown = false;
  int bitsPerPixel = 0;
  std::uint32_t compression = kBiRgb;
  // 4 bytes per table entry (blue, green, red, unused), or 3 after a 12-byte core header.
  std::int64_t paletteEntrySize = 4;
  std::int64_t colourCount = 0;  // biClrUsed as given
  std::int64_t pixelOffset = 0;
  Channel red, green, blue;
  std::vector<COLORREF> palette;
};

BitmapResult Fail(std::string message) {
  return BitmapResult{std::nullopt, std::move(message)};
}

std::string Num(std::int64_t value) {
  return std::to_string(value);
}

// Step 1: the file header and the info header's fields.
std::string ReadHeaders(const Bytes& in, Layout& layout) {
  // At least 18 bytes are needed: the 14-byte file header plus the 4-byte info header size that
  // follows it.
  if (!in.Has(0, kFileHeaderSize + 4) || in.U8(0) != 'B' || in.U8(1) != 'M') {
    return "not a BMP file (no \"BM\" header)";
  }
  layout.pixelOffset = in.U32(10);
  layout.headerSize = in.U32(kFileHeaderSize);
  const std::int64_t h = kFileHeaderSize;
  // Only the core (12), info (40), V4 (108) and V5 (124) header sizes are accepted.
  switch (layout.headerSize) {
    case 12:
    case 40:
    case 108:
    case 124:
      break;
    default:
      return "unknown info header size " + Num(layout.headerSize);
  }
  if (!in.Has(h, layout.headerSize)) {
    return "info header of " + Num(layout.headerSize) + " bytes runs past the end of the file (" +
           Num(in.Size()) + " bytes)";
  }
  int planes = 0;
  // The core header stores unsigned 16-bit sizes and no compression or colour count, so those keep
  // their defaults.
  if (layout.headerSize == 12) {
    layout.width = in.U16(h + 4);
    layout.height = in.U16(h + 6);
    planes = in.U16(h + 8);
    layout.bitsPerPixel = in.U16(h + 10);
    layout.paletteEntrySize = 3;
  } else {
    layout.width = in.I32(h + 4);
    const std::int32_t height = in.I32(h + 8);
    if (height == std::numeric_limits<std::int32_t>::min()) {
      return "height " + Num(height) + " is not valid";
    }
    // A negative height marks rows stored top first; the size is kept positive and the order goes
    // into topDown.
    layout.topDown = height < 0;
    layout.height = height < 0 ? -static_cast<std::int64_t>(height) : height;
    planes = in.U16(h + 12);
    layout.bitsPerPixel = in.U16(h + 14);
    layout.compression = in.U32(h + 16);
    layout.colourCount = in.U32(h + 32);
  }
  if (planes != 1) {
    return Num(planes) + " planes (only 1 is valid)";
  }
  if (layout.width <= 0 || layout.height <= 0) {
    return "picture size " + Num(layout.width) + " x " + Num(layout.height) + " is not valid";
  }
  if (layout.width > kMaxBmpSide || layout.height > kMaxBmpSide) {
    return "picture of " + Num(layout.width) + " x " + Num(layout.height) + " is larger than " +
           Num(kMaxBmpSide) + " x " + Num(kMaxBmpSide);
  }
  const int bpp = layout.bitsPerPixel;
  const bool coreDepth = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24;
  // 1, 4, 8 and 24 bits are accepted after any header; 16 and 32 bits only after a header larger
  // than the core one.
  if (!coreDepth && !(layout.headerSize > 12 && (bpp == 16 || bpp == 32))) {
    return Num(bpp) + " bits per pixel is not a valid depth";
  }
  return {};
}

// Step 2: the compression and, for 16 and 32 bits per pixel, the channel masks.
std::string ReadMasks(const Bytes& in, Layout& layout) {
  // Bit fields need 16 or 32 bits, RLE8 exactly 8 and RLE4 exactly 4, and RLE rows must be
  // bottom-up.
  switch (layout.compression) {
    case kBiRgb:
      break;
    case kBiBitfields:
      if (layout.bitsPerPixel != 16 && layout.bitsPerPixel != 32) {
        return "bit fields with " + Num(layout.bitsPerPixel) + " bits per pixel";
      }
      break;
    case kBiRle8:
    case kBiRle4: {
      const int bpp = layout.compression == kBiRle8 ? 8 : 4;
      if (layout.bitsPerPixel != bpp) {
        return "RLE" + Num(bpp) + " with " + Num(layout.bitsPerPixel) + " bits per pixel";
      }
      if (layout.topDown) {
        return "RLE-compressed rows cannot be top-down";
      }
      break;
    }
    default:
      return "compression " + Num(layout.compression) + " is not supported";
  }
  std::uint32_t masks[3] = {0, 0, 0};
  if (layout.compression == kBiBitfields) {
    // After a 40-byte header the masks follow it; larger headers hold them.
    const std::int64_t at = kFileHeaderSize + 40;
    if (!in.Has(at, 12)) {
      return "bit field masks run past the end of the file";
    }
    for (int i = 0; i < 3; ++i) {
      masks[i] = in.U32(at + std::int64_t{4} * i);
    }
  } else if (layout.bitsPerPixel == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (layout.bitsPerPixel == 32) {
    masks[0] = 0x00FF0000;
    masks[1] = 0x0000FF00;
    masks[2] = 0x000000FF;
  }
  layout.red = Channel::FromMask(masks[0]);
  layout.green = Channel::FromMask(masks[1]);
  layout.blue = Channel::FromMask(masks[2]);
  // Masks of 16-bit pixels must lie in the low 16 bits, and each mask must be one run, which also
  // refuses a zero mask.
  if (layout.bitsPerPixel == 16 || layout.bitsPerPixel == 32) {
    for (const Channel* channel : {&layout.red, &layout.green, &layout.blue}) {
      const bool fits = layout.bitsPerPixel == 32 || (channel->mask >> 16) == 0;
      if (!channel->Contiguous() || !fits) {
        return "bit field mask " + Num(channel->mask) + " is not valid";
      }
    }
  }
  return {};
}

// Step 3: the colour table of depths up to 8 bits.
std::string ReadPalette(const Bytes& in, Layout& layout) {
  if (layout.bitsPerPixel > 8) {
    return {};
  }
  const std::int64_t full = std::int64_t{1} << layout.bitsPerPixel;
  // The table length is biClrUsed when it lies between 1 and 2^bpp, otherwise the full 2^bpp: a
  // 4-bit file with a count of 0 or 300 gets 16 entries.
  const std::int64_t count =
      layout.colourCount == 0 || layout.colourCount > full ? full : layout.colourCount;
  const std::int64_t at = kFileHeaderSize + layout.headerSize;
  if (!in.Has(at, count * layout.paletteEntrySize)) {
    return "colour table of " + Num(count) + " entries runs past the end of the file";
  }
  layout.palette.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    const std::int64_t entry = at + i * layout.paletteEntrySize;
    // Entries are stored blue, green, red.
    layout.palette.push_back(RGB(in.U8(entry + 2), in.U8(entry + 1), in.U8(entry)));
  }
  return {};
}

// ReadBmp keeps a one-bit file at one bit only when its table holds nothing but black and white.
bool IsBlackOrWhite(COLORREF colour) {
  return colour == RGB(0, 0, 0) || colour == RGB(255, 255, 255);
}

std::string IndexPastTable(std::uint32_t index, int x, int y, std::uint32_t paletteSize) {
  return "palette index " + Num(index) + " at (" + Num(x) + ", " + Num(y) + ") lies past the " +
         Num(paletteSize) + " colours of the table";
}

// Step 4, run-length encoded: the expanded indices looked up in the table.
std::string DecodeRle(const Bytes& in, const Layout& layout, Bitmap& out) {
  // ReadHeaders limited both sides to kMaxBmpSide, so the int casts keep their values.
  const int width = static_cast<int>(layout.width);
  const int height = static_cast<int>(layout.height);
  std::vector<std::uint8_t> indices;
  // ExpandRle reads from the pixel offset to the file's end; the loop below reads its output as
  // width times height indices, row by row.
  if (std::string error =
          ExpandRle(in.From(layout.pixelOffset), layout.bitsPerPixel, width, height, indices);
      !error.empty()) {
    return error;
  }
  const auto paletteSize = static_cast<std::uint32_t>(layout.palette.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t index = indices[static_cast<std::size_t>(y) * width + x];
      // biClrUsed may shorten the table, so every index is checked before it is looked up.
      if (index >= paletteSize) {
        return IndexPastTable(index, x, y, paletteSize);
      }
      out.SetPixel(x, y, layout.palette[index]);
    }
  }
  return {};
}

// Step 4: the pixel rows.
std::string DecodeRows(const Bytes& in, const Layout& layout, std::int64_t stride, Bitmap& out) {
  const int width = static_cast<int>(layout.width);
  const int height = static_cast<int>(layout.height);
  const int bpp = layout.bitsPerPixel;
  const auto paletteSize = static_cast<std::uint32_t>(layout.palette.size());
  // The table's two colours must differ: with two equal ones every pixel
  // has that colour, whatever its bit says.
  if (out.IsMono() && paletteSize == 2 && layout.palette[0] != layout.palette[1]) {
    // The common case (backgrounds, icons): rows copied whole, inverted when
    // the table lists white first.
    const std::uint8_t flip = layout.palette[0] == RGB(255, 255, 255) ? 0xFF : 0x00;
    // Example: width 10 gives 2 bytes per row and a 2-bit tail, so the last byte is masked with
    // 0xC0 to keep bits past the width clear, as Bitmap requires.
    const int bytes = out.MonoStride();
    const int tail = width & 7;
    for (int y = 0; y < height; ++y) {
      // Bottom-up files store the lowest row first, so picture row y comes from file row
      // height-1-y; stride is at least MonoStride, so reads stay inside the range ReadBmp checked.
      const std::int64_t row = layout.pixelOffset + (layout.topDown ? y : height - 1 - y) * stride;
      std::uint8_t* target = out.MonoRow(y);
      for (int i = 0; i < bytes; ++i) {
        // A file bit is a table index, while Bitmap's set bit means white; when index 0 is white,
        // every bit is inverted.
        target[i] = in.U8(row + i) ^ flip;
      }
      if (tail != 0) {
        target[bytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - tail));
      }
    }
    return {};
  }
  for (int y = 0; y < height; ++y) {
    const std::int64_t fileRow = layout.topDown ? y : height - 1 - y;
    const std::int64_t row = layout.pixelOffset + fileRow * stride;
    for (int x = 0; x < width; ++x) {
      COLORREF colour = 0;
      if (bpp <= 8) {
        // Pixels of 1, 4 or 8 bits are packed from the most significant bit: at 4 bits, x = 3 is
        // bit 12, so byte 1 with shift 8-4-4 = 0, the low nibble.
        const std::int64_t bit = static_cast<std::int64_t>(x) * bpp;
        const std::uint8_t byte = in.U8(row + bit / 8);
        const int shift = 8 - bpp - static_cast<int>(bit % 8);
        const std::uint32_t index = (byte >> shift) & ((1u << bpp) - 1);
        if (index >= paletteSize) {
          return IndexPastTable(index, x, y, paletteSize);
        }
        colour = layout.palette[index];
      } else if (bpp == 24) {
        // 24-bit pixels are stored blue, green, red.
        const std::int64_t at = row + 3 * static_cast<std::int64_t>(x);
        colour = RGB(in.U8(at + 2), in.U8(at + 1), in.U8(at));
      } else {
        // 16- and 32-bit pixels are little-endian words split by the masks from ReadMasks.
        const std::uint32_t pixel = bpp == 16 ? in.U16(row + 2 * static_cast<std::int64_t>(x))
                                              : in.U32(row + 4 * static_cast<std::int64_t>(x));
        colour =
            RGB(layout.red.Extract(pixel), layout.green.Extract(pixel), layout.blue.Extract(pixel));
      }
      out.SetPixel(x, y, colour);
    }
  }
  return {};
}

}  // namespace

BitmapResult ReadBmp(std::span<const std::uint8_t> data) {
  const Bytes in(data);
  Layout layout;
  // Each step reads what the earlier ones stored in layout, so the order matters; the first error
  // ends the read.
  for (auto step : {ReadHeaders, ReadMasks, ReadPalette}) {
    if (std::string error = step(in, layout); !error.empty()) {
      return Fail(std::move(error));
    }
  }
  const bool rle = layout.compression == kBiRle8 || layout.compression == kBiRle4;
  // Rows are padded to whole 4-byte words: 10 pixels at 24 bits are 240 bits, and (240 + 31) / 32
  // * 4 = 32 bytes.
  const std::int64_t stride = (layout.width * layout.bitsPerPixel + 31) / 32 * 4;
  // Encoded data runs to the end of the file; its codes say where it ends.
  const std::int64_t pixelBytes = rle ? 0 : stride * layout.height;
  if (layout.pixelOffset < kFileHeaderSize + layout.headerSize) {
    return Fail("pixel data offset " + Num(layout.pixelOffset) + " lies inside the headers");
  }
  // For RLE data pixelBytes is 0, so only the offset itself is checked to lie within the file, as
  // From needs.
  if (!in.Has(layout.pixelOffset, pixelBytes)) {
    return Fail("pixel data of " + Num(pixelBytes) + " bytes at offset " + Num(layout.pixelOffset) +
                " runs past the end of the file (" + Num(in.Size()) + " bytes)");
  }
  // A one-bit bitmap is made only for a 1-bit file whose every table entry is black or white;
  // anything else becomes 24-bit.
  bool mono = layout.bitsPerPixel == 1;
  for (COLORREF colour : layout.palette) {
    mono = mono && IsBlackOrWhite(colour);
  }
  auto bitmap = Bitmap::Create(static_cast<int>(layout.width), static_cast<int>(layout.height),
                               mono ? 1 : 24);
  if (!bitmap) {
    return Fail("no memory for a picture of " + Num(layout.width) + " x " + Num(layout.height));
  }
  if (std::string error =
          rle ? DecodeRle(in, layout, *bitmap) : DecodeRows(in, layout, stride, *bitmap);
      !error.empty()) {
    return Fail(std::move(error));
  }
  return BitmapResult{std::move(bitmap), {}};
}

BitmapResult ReadBmpFile(const std::filesystem::path& path) {
  std::error_code ec;
  // The size is checked before anything is allocated, so an oversized file is never read in.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    return Fail(path.string() + ": " + ec.message());
  }
  // The limit of 128 MiB leaves room over the largest picture: 4096 x 4096 pixels at 4 bytes is 64
  // MiB.
  if (size > kMaxFileSize) {
    return Fail(path.string() + ": file of " + std::to_string(size) + " bytes is too large");
  }
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!file ||
      !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return Fail(path.string() + ": cannot be read");
  }
  BitmapResult result = ReadBmp(bytes);
  if (!result) {
    // Messages from ReadBmp get the path as a prefix.
    result.error = path.string() + ": " + result.error;
  }
  return result;
}

}  // namespace gdi
