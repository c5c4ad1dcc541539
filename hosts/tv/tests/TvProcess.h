#pragma once
// Test support for the TV host's tests: varnex-tv running beside the test
// (a child process of the shared test layer), and waiting for what it shows.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "testing/ChildProcess.h"
#include "testing/TestEnv.h"
#include "testing/WaitUntil.h"

namespace tvhost_test {

// varnex-tv, built beside the test, with `args`.
class TvProcess : public testing_env::ChildProcess {
 public:
  explicit TvProcess(const std::vector<std::string>& args) : ChildProcess(Command(args)) {}

 private:
  static std::vector<std::string> Command(const std::vector<std::string>& args) {
    std::vector<std::string> command{(testing_env::BinDir() / "varnex-tv").string()};
    command.insert(command.end(), args.begin(), args.end());
    return command;
  }
};

// Waits for something seen through varnex-lcd or VDR. Every look starts a
// program or talks over a socket, so the looks are 20 ms apart.
inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  return testing_env::WaitUntil(done, timeout, std::chrono::milliseconds(20));
}

}  // namespace tvhost_test
