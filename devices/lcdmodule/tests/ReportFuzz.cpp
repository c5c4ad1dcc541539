// Feeds arbitrary streams of output reports to the decoding core: whatever
// arrives on the wire, the module must neither crash nor leave its controllers
// addressing outside their memory, and the glass must agree with the memory.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "devices/lcdmodule/LcdModule.h"

namespace {

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lcdmodule::LcdModule module;
  const std::span<const std::uint8_t> bytes(data, size);
  for (std::size_t at = 0; at < size; at += lcdmodule::kReportLength) {
    module.Feed(bytes.subspan(at, std::min(lcdmodule::kReportLength, size - at)));
    for (auto which : {lcdmodule::Half::kLeft, lcdmodule::Half::kRight}) {
      const lcdmodule::Ks0108& half = module.half(which);
      Check(half.Page() >= 0 && half.Page() < lcdmodule::kPages);
      Check(half.Column() >= 0 && half.Column() < lcdmodule::kHalfColumns);
      Check(half.StartLine() >= 0 && half.StartLine() < lcdmodule::kPages * 8);
    }
  }
  const lcdmodule::Glass glass = module.VisibleGlass();
  for (int y = 0; y < lcdmodule::kGlassHeight; ++y) {
    for (int x = 0; x < lcdmodule::kGlassWidth; ++x) {
      const auto& half = module.half(x < 64 ? lcdmodule::Half::kLeft : lcdmodule::Half::kRight);
      const int line = (y + half.StartLine()) % 64;
      const bool bit = ((half.Ram()[line / 8][x % 64] >> (line % 8)) & 1) != 0;
      Check(glass.Lit(x, y) == (half.IsDisplayOn() && bit));
    }
  }
  return 0;
}
