// Arbitrary text as a replay script line: parsing either fails with a reason
// or yields a command whose values are within their ranges.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/replay/ReplayCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  replay::ReplayCommand command;
  std::string error;
  // A refused line must still give a reason; abort makes the fuzzer record the input as a crash.
  if (!replay::ParseReplayLine(line, command, error)) {
    if (error.empty()) {
      std::abort();
    }
    return 0;
  }
  using Kind = replay::ReplayCommand::Kind;
  // Each kind is held to its range: device takes three numbers up to 0xFFFF, led takes a number
  // 1..5 and a state 0 or 1, and rotate and onoff take a single 0 or 1. Other kinds are not
  // checked.
  switch (command.kind) {
    case Kind::Device:
      if (command.numbers.size() != 3 || command.numbers[0] > 0xFFFF ||
          command.numbers[1] > 0xFFFF || command.numbers[2] > 0xFFFF) {
        std::abort();
      }
      break;
    case Kind::Led:
      if (command.numbers.size() != 2 || command.numbers[0] < 1 || command.numbers[0] > 5 ||
          command.numbers[1] > 1) {
        std::abort();
      }
      break;
    case Kind::Rotate:
    case Kind::OnOff:
      if (command.numbers.size() != 1 || command.numbers[0] > 1) {
        std::abort();
      }
      break;
    case Kind::Input:
      // Input must carry at least one byte, and picture must name a file.
      if (command.bytes.empty()) {
        std::abort();
      }
      break;
    case Kind::Picture:
      if (command.file.empty()) {
        std::abort();
      }
      break;
    default:
      break;
  }
  return 0;
}
