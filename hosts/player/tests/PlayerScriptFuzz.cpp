// The script file of the stand-in player is outside input: any bytes parse.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hosts/player/internal/PlayerScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  player::ParsePlayerScript(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
