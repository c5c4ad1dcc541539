#include "platform/user/tests/Peer.h"

#include <filesystem>

namespace user_test {
namespace {

std::vector<std::string> PeerCommand(const std::vector<std::string>& args) {
  // Beside the running test or benchmark binary.
  std::vector<std::string> argv{
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "user_peer").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace

Peer::Peer(const std::vector<std::string>& args) : ChildProcess(PeerCommand(args)) {}

}  // namespace user_test
