// Whatever a peer on VDR's port sends: reply lines, the channel number and
// the event running now.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/tv/internal/Svdrp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<tvhost::SvdrpLine> lines;
  std::string line;
  while (std::getline(text, line)) {
    if (auto parsed = tvhost::ParseSvdrpLine(line)) {
      tvhost::ParseChannelNumber(parsed->text);
      lines.push_back(std::move(*parsed));
    }
  }
  if (const auto event = tvhost::ParseNowEvent(lines)) {
    tvhost::ProgressPercent(*event, 1'800'000'000);
  }
  return 0;
}
