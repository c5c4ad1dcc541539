#pragma once
// The run-length encodings of BMP files: RLE8 (8 bits per pixel) and RLE4
// (4 bits per pixel). Distrusted input: a run, a delta or an end of line may
// point anywhere; what lands outside the picture is dropped, never written.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gdi {

// Expands the encoded pixel data of a bottom-up picture of `width` x `height`
// into one palette index per pixel, rows top-down. `bitsPerPixel` is 8
// (RLE8) or 4 (RLE4). Pixels the data skips (deltas, early line ends, an
// early end of picture) keep index 0. Returns an error when the data ends
// before its end-of-picture code while rows are still to come.
std::string ExpandRle(std::span<const std::uint8_t> data, int bitsPerPixel, int width, int height,
                      std::vector<std::uint8_t>& indices);

}  // namespace gdi
