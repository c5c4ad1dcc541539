#pragma once
// BMP files: reading every kind (core, info, V4 and V5 headers; 1, 4, 8, 16,
// 24 and 32 bits per pixel; bottom-up and top-down; bit fields; RLE8 and
// RLE4) and writing one- and 24-bit files. Input is distrusted: every size and
// offset is checked against the bytes actually present, and a damaged file
// gives an error message, never a crash.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/Bitmap.h"

namespace gdi {

// A bitmap, or the reason there is none.
struct BitmapResult {
  std::optional<Bitmap> bitmap;
  std::string error;

  explicit operator bool() const { return bitmap.has_value(); }
};

// Largest picture a BMP file may describe; larger ones are refused.
inline constexpr int kMaxBmpSide = 4096;

// Reads a BMP file held in memory. A one-bit file whose colour table holds
// only black and white gives a one-bit bitmap; every other file a 24-bit
// bitmap with the file's colours (alpha dropped).
BitmapResult ReadBmp(std::span<const std::uint8_t> data);

// Reads a BMP file from disk; errors name the file.
BitmapResult ReadBmpFile(const std::filesystem::path& path);

// A BMP file of the bitmap in its own depth: one bit per pixel with the
// colour table black, white; or 24 bits per pixel. Rows bottom-up.
std::vector<std::uint8_t> WriteBmp(const Bitmap& bitmap);

// Writes WriteBmp's bytes to `path`; on failure returns false and a message
// naming the file in `error`.
bool WriteBmpFile(const std::filesystem::path& path, const Bitmap& bitmap, std::string* error);

}  // namespace gdi
