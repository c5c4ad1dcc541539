#pragma once
// Test support: the Quorbit program of the build running beside the test
// with the given arguments, a child process as every program the tests start
// (its output in the test's folder, killed if it outlives the test).

#include <string>
#include <vector>

#include "testing/ChildProcess.h"
#include "testing/TestEnv.h"

namespace quorbit_test {

// The program's path, beside the test binary.
inline std::string QuorbitProgram() {
  return (testing_env::BinDir() / "Quorbit").string();
}

inline std::vector<std::string> QuorbitCommand(const std::vector<std::string>& args) {
  std::vector<std::string> words{QuorbitProgram()};
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

class QuorbitProcess : public testing_env::ChildProcess {
 public:
  explicit QuorbitProcess(const std::vector<std::string>& args = {})
      : ChildProcess(QuorbitCommand(args)) {}
};

}  // namespace quorbit_test
