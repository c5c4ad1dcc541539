// Feeds arbitrary terminal input, cut into arbitrary reads, to the key
// decoder: every key it names must be one of the names it documents.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "devices/lcdmodule/varnex-lcd/KeyDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lcdmodule::KeyDecoder decoder;
  std::size_t at = 0;
  while (at < size) {
    // The first byte of each piece says how many of the following bytes one
    // read delivers.
    const std::size_t length = std::min<std::size_t>(data[at] % 24, size - at - 1);
    const std::string_view piece(reinterpret_cast<const char*>(data) + at + 1, length);
    at += 1 + length;
    for (const std::string& key : decoder.Feed(piece)) {
      const bool printable = key.size() == 1 && key[0] > ' ' && key[0] < '\x7f';
      const bool named = key == "Space" || key == "Enter" || key == "Tab" || key == "Backspace" ||
                         key == "Esc" || key == "Up" || key == "Down" || key == "Left" ||
                         key == "Right" || key == "PageUp" || key == "PageDown" || key == "Home" ||
                         key == "End";
      if (!printable && !named) {
        std::abort();
      }
    }
  }
  return 0;
}
