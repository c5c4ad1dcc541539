// orvane-replay: runs the display's device component against a simulated
// HID device and prints what it writes.

#include <cstring>
#include <fstream>
#include <iostream>

#include "server/replay/ReplayRunner.h"

namespace {

// The usage text is the tool's whole manual. With --help or -h it goes to standard output and the
// status is 0. Any other argument count sends it to standard error with status 2, the same status
// the runner uses for a malformed line.
constexpr char kUsage[] = R"(usage: orvane-replay SCRIPT

Runs the display's device component (TPixtor) against a simulated HID
device and prints, one line each, every output report it writes as eight
two-digit lowercase hex bytes, and every remote-control call as
"ir TYPE KEY TOGGLE" (decimal; toggle 0 or 1).

Script lines ('#' at the start of a line or after a blank begins a comment):
  device VID PID LEN   a device becomes present (numbers decimal or 0x hex),
                       with a change notification when a component exists
  unplug               the held device goes, else the first present display;
                       nothing when no display is present
  notify               a change notification with nothing changed (as the
                       first one after construction)
  create               the component is created (ignored while one exists)
  destroy              the component is destroyed
  picture FILE         sends a BMP (1, 4, 8, 16, 24, 32 bits) or PBM (P1, P4)
                       picture; a relative FILE is taken from the script's
                       folder
  rotate 0|1           Rotate180
  led N 0|1            LED N (1..5)
  onoff 0|1            OnOff
  input HH HH ...      an input report of the held device, report id first
                       (hex); missing bytes read as 00; ignored without a
                       held device
Every command but device, unplug and create is ignored while no component
exists. The end of the script destroys nothing.

Exit status: 0 when the script ran to its end, 1 when a picture could not
be read, 2 when a line is malformed (its number and the fault go to
standard error).
)";

}  // namespace

int main(int argc, char** argv) {
  // Help counts only as the sole argument, so any further argument makes a wrong count instead of
  // a help request.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kUsage;
    return 0;
  }
  if (argc != 2) {
    std::cerr << kUsage;
    return 2;
  }
  // The script's folder goes to the runner, so a relative picture FILE resolves beside the script
  // and not in the working folder. A script that cannot be opened exits with 1.
  const std::filesystem::path scriptPath = argv[1];
  std::ifstream script(scriptPath);
  if (!script) {
    std::cerr << "orvane-replay: cannot open script " << scriptPath.string() << '\n';
    return 1;
  }
  replay::ReplayRunner runner(scriptPath.parent_path(), std::cout, std::cerr);
  // The runner's result is the process status. It is 0 at the script's end. It is 1 for an
  // unreadable picture or a component that could not be created. It is 2 for a malformed line or
  // input bytes longer than the held device's report.
  return runner.Run(script);
}
