#pragma once
// Test support: `varnex-ctl hold` clients, each a process with a window of
// its own that takes the display through the registered VarnexX control.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace arbiter_test {

struct ClientLine {
  long long stamp = 0;  // monotonic microseconds
  std::string word;     // "owner", "refused", "closed"
};

class HoldClient {
 public:
  HoldClient(const std::string& windowClass, const std::string& caption, const std::string& exe);
  ~HoldClient();  // kills the process if it still runs
  HoldClient(const HoldClient&) = delete;
  HoldClient& operator=(const HoldClient&) = delete;

  const std::string& Caption() const { return m_caption; }
  std::vector<ClientLine> Lines() const;
  // Whether the client printed `word` (waiting up to `timeout` for it).
  bool Said(const std::string& word, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // The stamp of the first `word`, or -1.
  long long StampOf(const std::string& word) const;
  // Exit status, or -1 when the process did not end in time.
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  bool Exited();
  std::string Output() const;  // everything the client wrote, for failure messages

 private:
  std::string m_caption;
  std::filesystem::path m_output;
  pid_t m_pid = -1;
  int m_status = -1;
  bool m_reaped = false;
};

}  // namespace arbiter_test
