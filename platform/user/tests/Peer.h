#pragma once
// Test support: user_peer, a second process with a window of its own.

#include <string>
#include <vector>

#include "testing/ChildProcess.h"

namespace user_test {

class Peer : public testing_env::ChildProcess {
 public:
  // Starts the user_peer program beside the running binary with `args`.
  explicit Peer(const std::vector<std::string>& args);
};

}  // namespace user_test
