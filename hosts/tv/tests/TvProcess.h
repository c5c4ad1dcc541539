#pragma once
// Test support for the TV host's tests: a program (varnex-tv, VDR) running
// in the background with its standard output and error in a file of the
// test's folder, waiting with a deadline, and pixels of the picture shown
// on the module's glass.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "devices/lcdmodule/Glass.h"

namespace tvhost_test {

class TvProcess {
 public:
  // varnex-tv, built beside the test, with `args`.
  explicit TvProcess(const std::vector<std::string>& args);
  // `program` (a name without '/' is looked up in PATH) with `args`.
  TvProcess(const std::string& program, const std::vector<std::string>& args);
  ~TvProcess();  // kills the program if it still runs
  TvProcess(const TvProcess&) = delete;
  TvProcess& operator=(const TvProcess&) = delete;

  void Signal(int signal) const;
  // The exit status, or -1 when it did not end in time or not normally.
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  bool Exited();
  bool Started() const { return m_pid > 0; }
  std::string Output() const;

 private:
  std::filesystem::path m_output;
  pid_t m_pid = -1;
  int m_status = -1;
  bool m_reaped = false;
};

// Whether `done` came true before `timeout`.
bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds timeout = std::chrono::seconds(20));

// A pixel of the picture a client drew: the server turns it by 180°.
bool Drawn(const lcdmodule::Glass& glass, int x, int y);
// How many pixels of the picture's rectangle are drawn (right and bottom
// exclusive).
int DrawnIn(const lcdmodule::Glass& glass, int left, int top, int right, int bottom);

}  // namespace tvhost_test
