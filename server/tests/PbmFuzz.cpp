// Arbitrary bytes as a PBM file: the reader either refuses them or yields a
// picture of the size its header gives, never reading past the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "server/replay/PbmReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Picture picture;
  std::string error;
  if (replay::ReadPbm(std::span<const unsigned char>(data, size), picture, error)) {
    if (picture.Width() < 1 || picture.Height() < 1 || picture.Width() > replay::kMaxPictureSide ||
        picture.Height() > replay::kMaxPictureSide) {
      std::abort();
    }
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
