#pragma once
// Test support: a Quorbit program running in the background with the given
// arguments, its output (standard output and error) into a file of the
// test's folder.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace quorbit_test {

class QuorbitProcess {
 public:
  explicit QuorbitProcess(const std::vector<std::string>& args = {});
  ~QuorbitProcess();  // kills the program if it still runs
  QuorbitProcess(const QuorbitProcess&) = delete;
  QuorbitProcess& operator=(const QuorbitProcess&) = delete;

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
std::string QuorbitProgram();

}  // namespace quorbit_test
