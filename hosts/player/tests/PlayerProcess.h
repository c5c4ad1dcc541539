#pragma once
// Test support: a program running beside the test, its standard output and
// error in one file of the test's folder; killed if it outlives the object.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace player_test {

class PlayerProcess {
 public:
  // argv[0]: a path, or a name looked up in PATH.
  explicit PlayerProcess(std::vector<std::string> argv);
  ~PlayerProcess();
  PlayerProcess(const PlayerProcess&) = delete;
  PlayerProcess& operator=(const PlayerProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  void Signal(int signal) const;
  bool Exited();
  // The exit status; -1 when it still runs after `timeout` or ended by a
  // signal.
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  std::string Output() const;

 private:
  std::filesystem::path m_output;
  pid_t m_pid = -1;
  int m_status = -1;
  bool m_reaped = false;
};

}  // namespace player_test
