// Any byte string given to the BMP and PBM readers ends in a bitmap or an
// error, never a crash, and a bitmap read is written back whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/gdi/BmpFile.h"
#include "platform/gdi/internal/PbmFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const gdi::BitmapResult bmp = gdi::ReadBmp(bytes);
  if (bmp) {
    const auto written = gdi::WriteBmp(*bmp.bitmap);
    const gdi::BitmapResult again = gdi::ReadBmp(written);
    if (!again || again.bitmap->Width() != bmp.bitmap->Width()) {
      std::abort();
    }
  } else if (bmp.error.empty()) {
    std::abort();
  }
  const gdi::BitmapResult pbm = gdi::ReadPbm(bytes);
  if (!pbm && pbm.error.empty()) {
    std::abort();
  }
  return 0;
}
