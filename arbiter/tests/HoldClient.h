#pragma once
// Test support: `varnex-ctl hold` clients, each a process with a window of
// its own that takes the display through the registered VarnexX control.

#include <chrono>
#include <string>
#include <vector>

#include "testing/ChildProcess.h"

namespace arbiter_test {

struct ClientLine {
  long long stamp = 0;  // monotonic microseconds
  std::string word;     // "owner", "refused", "closed"
};

class HoldClient : public testing_env::ChildProcess {
 public:
  HoldClient(const std::string& windowClass, const std::string& caption, const std::string& exe);

  const std::string& Caption() const { return m_caption; }
  std::vector<ClientLine> Lines() const;
  // Whether the client printed `word` (waiting up to `timeout` for it).
  bool Said(const std::string& word, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // The stamp of the first `word`, or -1.
  long long StampOf(const std::string& word) const;
  // Exit status, or -1 when the process did not end in time.
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    return ChildProcess::Wait(timeout);
  }

 private:
  std::string m_caption;
};

}  // namespace arbiter_test
