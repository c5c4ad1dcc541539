// Arbitrary bytes as the replay tool's picture file: read as BMP or PBM, or
// refused with a reason; a picture read is never larger than the readers
// allow.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "server/replay/PictureFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvane::Picture picture;
  std::string error;
  if (replay::PictureFromFileBytes(std::span<const std::uint8_t>(data, size), picture, error)) {
    if (picture.Width() < 1 || picture.Height() < 1 || picture.Width() > 4096 ||
        picture.Height() > 4096) {
      std::abort();
    }
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
