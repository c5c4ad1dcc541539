#pragma once
// Test support: user_peer, a second process with a window of its own.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace user_test {

class Peer {
 public:
  // Starts the user_peer program beside the running binary with `args`.
  explicit Peer(const std::vector<std::string>& args);
  ~Peer();  // kills the process if it still runs
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  pid_t pid() const { return m_pid; }
  // Waits for the end of the process; its exit code, or -1 when it did not
  // end in time (or was killed by a signal).
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  void Kill();

 private:
  pid_t m_pid = -1;
  bool m_reaped = false;
};

// The lines of a report file that a peer wrote.
std::vector<std::string> ReadLines(const std::filesystem::path& file);

}  // namespace user_test
