#pragma once
// Test support: a Halvent program (or another program of the suite) running
// in the background, its output (standard output and error) into a file of
// the test's folder.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace halvent_test {

class HalventProcess {
 public:
  HalventProcess();
  // `program` with `args` instead of Halvent.
  HalventProcess(const std::string& program, const std::vector<std::string>& args);
  ~HalventProcess();  // kills the program if it still runs
  HalventProcess(const HalventProcess&) = delete;
  HalventProcess& operator=(const HalventProcess&) = delete;

  pid_t Pid() const { return m_pid; }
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

// The program's path, beside the test binary.
std::string HalventProgram();

}  // namespace halvent_test
