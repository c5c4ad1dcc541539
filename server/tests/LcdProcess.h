#pragma once
// A running varnex-lcd for tests: its sockets and report log in the test's
// own folder (VARNEX_LCD_SOCKET points there, so the HID layer of this
// process finds it), its control commands, its state as text and the
// reports it received.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "devices/lcdmodule/Glass.h"
#include "testing/ChildProcess.h"

namespace server_test {

using Report = std::vector<std::uint8_t>;

class LcdProcess {
 public:
  // Starts the module with `options` (such as "--rate", "125") besides its
  // socket and log, and waits for its socket; Running() tells whether it
  // came up.
  explicit LcdProcess(const std::vector<std::string>& options = {});
  // Ends the module (SIGTERM) and waits for it.
  ~LcdProcess();
  LcdProcess(const LcdProcess&) = delete;
  LcdProcess& operator=(const LcdProcess&) = delete;

  bool Running() const { return m_running; }
  const std::filesystem::path& Socket() const { return m_socket; }

  // `varnex-lcd ctl ARGS`: its output lines.
  std::vector<std::string> Ctl(const std::string& args) const;

  // The "name value" lines of `ctl state` and the glass in device
  // orientation.
  struct State {
    std::map<std::string, std::string> fields;
    lcdmodule::Glass glass;
  };
  State Read() const;
  // The glass once it has stopped changing for a moment.
  lcdmodule::Glass Settled() const;

  // Every output report the module logged since it started.
  std::vector<Report> Reports() const;

 private:
  std::filesystem::path m_socket;
  std::filesystem::path m_log;
  testing_env::ChildProcess m_process;
  bool m_running = false;
};

// The glass of a picture given as its black pixels, turned by 180° as the
// server shows a 128 × 64 picture.
lcdmodule::Glass TurnedGlass(const std::vector<std::pair<int, int>>& black);

// Whether the picture's pixel (x, y) is lit on `glass`, which shows the
// picture turned by 180°.
bool Drawn(const lcdmodule::Glass& glass, int x, int y);
// How many pixels of the picture's rectangle [left, right) × [top, bottom)
// are lit on `glass`.
int DrawnIn(const lcdmodule::Glass& glass, int left, int top, int right, int bottom);

}  // namespace server_test
