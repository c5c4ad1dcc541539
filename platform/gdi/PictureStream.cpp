/*
 * Encodes and decodes the persisted form of a picture: an 8-byte header of the magic number and a
 * byte count, both little-endian, followed by a BMP file written by WriteBmp or read by ReadBmp.
 */
#include "platform/gdi/PictureStream.h"

#include <string>

namespace gdi {
namespace {

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  // Low byte first: 0x0000746C goes out as 6C 74 00 00.
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

std::uint32_t GetLe32(const std::uint8_t* in) {
  return static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
         (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
}

}  // namespace

std::vector<std::uint8_t> WritePictureStream(const Bitmap* bitmap) {
  std::vector<std::uint8_t> out;
  const std::vector<std::uint8_t> bmp =
      bitmap != nullptr ? WriteBmp(*bitmap) : std::vector<std::uint8_t>{};
  out.reserve(kPictureStreamHeaderSize + bmp.size());
  PutLe32(out, kPictureStreamMagic);
  PutLe32(out, static_cast<std::uint32_t>(bmp.size()));
  out.insert(out.end(), bmp.begin(), bmp.end());
  return out;
}

BitmapResult ReadPictureStream(std::span<const std::uint8_t> data) {
  BitmapResult result;
  if (data.size() < kPictureStreamHeaderSize) {
    result.error = "picture stream of " + std::to_string(data.size()) +
                   " bytes is shorter than its 8-byte header";
    return result;
  }
  // Step 1: the header's count; the magic number is skipped with it, as any
  // picture kind's persisted form starts the same way.
  const std::uint64_t count = GetLe32(data.data() + 4);
  // Cannot underflow, as the length was checked against the header just above.
  const std::uint64_t available = data.size() - kPictureStreamHeaderSize;
  if (count == 0) {
    result.error = "picture stream holds an empty picture, no bitmap";
    return result;
  }
  if (count > available) {
    result.error = "picture stream announces " + std::to_string(count) + " bytes but holds " +
                   std::to_string(available);
    return result;
  }
  // Step 2: the BMP file inside.
  result = ReadBmp(data.subspan(kPictureStreamHeaderSize, static_cast<std::size_t>(count)));
  if (!result) {
    result.error = "picture stream: " + result.error;
  }
  return result;
}

}  // namespace gdi
