#pragma once
// Portable bitmap files (P1 plain, P4 raw): a set bit or '1' is black.

#include <cstdint>
#include <span>

#include "platform/gdi/BmpFile.h"

namespace gdi {

// A one-bit bitmap, or the reason there is none. Pictures larger than
// kMaxBmpSide on a side are refused, like BMP files.
BitmapResult ReadPbm(std::span<const std::uint8_t> data);

}  // namespace gdi
