#pragma once
// Test support: a Halvent program (or another program of the suite) running
// in the background, its output (standard output and error) into a file of
// the test's folder.

#include <string>
#include <vector>

#include "testing/ChildProcess.h"

namespace halvent_test {

// The program's path, beside the test binary.
std::string HalventProgram();

class HalventProcess : public testing_env::ChildProcess {
 public:
  HalventProcess() : HalventProcess(HalventProgram(), {}) {}
  // `program` with `args` instead of Halvent.
  HalventProcess(const std::string& program, const std::vector<std::string>& args)
      : ChildProcess(Command(program, args)) {}

 private:
  static std::vector<std::string> Command(const std::string& program,
                                          const std::vector<std::string>& args) {
    std::vector<std::string> command{program};
    command.insert(command.end(), args.begin(), args.end());
    return command;
  }
};

}  // namespace halvent_test
