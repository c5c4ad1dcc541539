#pragma once
// The command line of varnex-lcd.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "devices/lcdmodule/varnex-lcd/DataServer.h"

namespace lcdmodule {

enum class ViewMode {
  kAuto,      // the window on a desktop, else the terminal view when
              // standard output is a terminal
  kTerminal,  // the terminal view, wherever standard output goes
  kWindow,    // the module in a window
  kNone,
};

struct Options {
  ViewMode view = ViewMode::kAuto;
  std::optional<std::filesystem::path> pngDir;
  std::optional<std::filesystem::path> logFile;
  unsigned rate = 0;  // reports a second; 0 = as fast as they come
  int scale = 4;      // screen pixels per glass pixel in the window
  DeviceIdentity identity;
  std::uint8_t rc5Address = 0;
};

struct CommandLine {
  enum class Kind { kRun, kCtl, kHelp } kind = Kind::kRun;
  Options options;
  std::vector<std::string> ctlArgs;  // after "ctl"
};

// False with `error` naming the argument at fault.
bool ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& error);

std::string HelpText();

}  // namespace lcdmodule
