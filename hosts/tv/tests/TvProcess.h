#pragma once
// Test support: varnex-tv running in the background with the given
// arguments, its standard output and error into a file of the test's folder.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tvhost_test {

class TvProcess {
 public:
  explicit TvProcess(const std::vector<std::string>& args);
  ~TvProcess();  // kills the program if it still runs
  TvProcess(const TvProcess&) = delete;
  TvProcess& operator=(const TvProcess&) = delete;

  void Signal(int signal) const;
  // The exit status, or -1 when it did not end in time or not normally.
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  bool Exited();
  std::string Output() const;

 private:
  std::filesystem::path m_output;
  pid_t m_pid = -1;
  int m_status = -1;
  bool m_reaped = false;
};

}  // namespace tvhost_test
