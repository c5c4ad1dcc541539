#pragma once
// Portable bitmaps (PBM) as pictures for the replay tool: the plain form
// "P1" (digits) and the raw form "P4" (rows of bits, most significant bit
// first). A 1 is black, a 0 white.

#include <span>
#include <string>

#include "server/Picture.h"

namespace replay {

// Pictures larger than this in either direction are refused.
inline constexpr int kMaxPictureSide = 4096;

// Reads a PBM file's bytes into `picture`; on failure returns false and says
// why in `error`.
bool ReadPbm(std::span<const unsigned char> bytes, Picture& picture, std::string& error);

}  // namespace replay
