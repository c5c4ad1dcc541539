/*
 * Runs `varnex-ctl hold` as a child process that takes the display under the given class, caption
 * and program name, and reads back what it prints. Each output line carries a stamp and a word.
 * Said polls that output every 5 ms until the word appears, the process ends, or the timeout
 * passes.
 */
#include "arbiter/tests/HoldClient.h"

#include <sstream>
#include <thread>

#include "testing/TestEnv.h"

namespace arbiter_test {

HoldClient::HoldClient(const std::string& windowClass, const std::string& caption,
                       const std::string& exe)
    : ChildProcess({(testing_env::BinDir() / "varnex-ctl").string(), "hold", "--class", windowClass,
                    "--caption", caption, "--exe", exe, "--stamp"}),
      m_caption(caption) {}

std::vector<ClientLine> HoldClient::Lines() const {
  std::vector<ClientLine> lines;
  std::istringstream in(Output());
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream fields(text);
    ClientLine line;
    // A line such as "1234 owner" gives stamp 1234 and word "owner"; any line without a number and
    // a word is skipped.
    if (fields >> line.stamp >> line.word) {
      lines.push_back(line);
    }
  }
  return lines;
}

long long HoldClient::StampOf(const std::string& word) const {
  for (const auto& line : Lines()) {
    if (line.word == word) {
      return line.stamp;
    }
  }
  // Said treats only a stamp of 0 or more as found.
  return -1;
}

bool HoldClient::Said(const std::string& word, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (StampOf(word) >= 0) {
      return true;
    }
    // Once the process has ended its output cannot grow, so waiting stops; the final check still
    // counts a word printed just before the deadline.
    if (std::chrono::steady_clock::now() >= end || (Exited() && StampOf(word) < 0)) {
      return StampOf(word) >= 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace arbiter_test
