#pragma once
// The persisted form of a bitmap picture object, as IPersistStream::Save
// writes it: 4 bytes 6C 74 00 00, a little-endian byte count of what
// follows, then a complete BMP file. An empty picture writes the header with
// the count 0.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdi/BmpFile.h"

namespace gdi {

inline constexpr std::uint32_t kPictureStreamMagic = 0x0000746C;
inline constexpr std::size_t kPictureStreamHeaderSize = 8;

// The persisted form of `bitmap`, or of an empty picture when it is null.
std::vector<std::uint8_t> WritePictureStream(const Bitmap* bitmap);

// The bitmap of a persisted form: the 8-byte header is skipped and the BMP
// file read from the bytes its count names. A stream shorter than the header
// or than its count, a count of 0 (an empty picture) and a damaged BMP file
// give an error. Bytes after the counted ones belong to whoever wrote the
// stream and are left alone.
BitmapResult ReadPictureStream(std::span<const std::uint8_t> data);

}  // namespace gdi
