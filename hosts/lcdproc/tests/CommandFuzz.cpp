// The command parser with whatever a client may send: lines of any bytes,
// carried out against the screens, which are then moved on and laid out.
// Nothing may crash, hang or grow without bound.

#include <cstddef>
#include <cstdint>
#include <string>

#include "hosts/lcdproc/internal/Commands.h"
#include "hosts/lcdproc/internal/Renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lcdproc::ScreenSet screens;
  lcdproc::CommandContext context{screens, lcdproc::Greeting(), "fuzz", {}};
  lcdproc::ClientState client;
  client.id = 1;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t begin = 0;
  std::uint64_t tick = 0;
  while (begin <= input.size() && !client.leaving) {
    std::size_t end = input.find('\n', begin);
    if (end == std::string::npos) end = input.size();
    lcdproc::ExecuteLine(client, context, input.substr(begin, end - begin));
    screens.Choose();
    screens.Tick();
    lcdproc::LayOut(screens.Shown(), ++tick * 7);
    begin = end + 1;
  }
  return 0;
}
