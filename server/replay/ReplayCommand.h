#pragma once
// One line of a replay script, parsed. Lines:
//   device VID PID LEN    a device becomes present (numbers decimal or 0x hex)
//   unplug                the held device, else the first present display, goes
//   notify                a change notification with nothing changed
//   create | destroy      the device component begins or ends
//   picture FILE          a picture is sent (BMP or PBM; relative to the script)
//   rotate 0|1            Rotate180
//   led N 0|1             LED N (1..5)
//   onoff 0|1             OnOff
//   input HH HH ...       an input report of the held device, report id first
// '#' at the start of a line or after white space begins a comment.

#include <cstdint>
#include <string>
#include <vector>

namespace replay {

struct ReplayCommand {
  enum class Kind {
    None,
    Device,
    Unplug,
    Notify,
    Create,
    Destroy,
    Picture,
    Rotate,
    Led,
    OnOff,
    Input
  };
  Kind kind = Kind::None;              // None: an empty or comment line
  std::vector<std::uint32_t> numbers;  // device: vid, pid, length; led: n, on; rotate/onoff: v
  std::vector<std::uint8_t> bytes;     // input
  std::string file;                    // picture
};

// Parses one line; on failure returns false with what is wrong in `error`.
bool ParseReplayLine(const std::string& line, ReplayCommand& command, std::string& error);

}  // namespace replay
