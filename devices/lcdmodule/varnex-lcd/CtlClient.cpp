/*
 * Turns the words after "ctl" into one command line, sends it over the module's stream control
 * socket and copies the answer to stdout up to its closing "ok" or "error: " line, which decides
 * the exit status. BuildCommand checks only the command's shape; the module itself checks key
 * codes and file names.
 */
#include "devices/lcdmodule/varnex-lcd/CtlClient.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "devices/lcdmodule/varnex-lcd/UnixSocket.h"
#include "platform/hid/VirtualModuleProtocol.h"

namespace lcdmodule {
namespace {

// Printed to stdout for an explicit help request and to stderr for any command BuildCommand
// rejects.
constexpr const char* kUsage =
    "usage: varnex-lcd ctl key CODE | snapshot FILE.png | unplug | plug | state\n";

// Step 1 of RunCtl: the command line the module understands, or empty.
std::string BuildCommand(const std::vector<std::string>& args) {
  // Each verb takes an exact argument count, so "plug now", or "key" without a code, falls through
  // to the empty result.
  if (args.size() == 1 && (args[0] == "unplug" || args[0] == "plug" || args[0] == "state")) {
    return args[0];
  }
  if (args.size() == 2 && args[0] == "key") {
    // The code goes out unchecked; the module parses it and checks its range.
    return "key " + args[1];
  }
  // A newline in the name would end the command line early and send the rest as a second command.
  if (args.size() == 2 && args[0] == "snapshot" && !args[1].empty() &&
      args[1].find('\n') == std::string::npos) {
    // The module may run in another folder: name the file absolutely.
    std::error_code ec;
    const auto path = std::filesystem::absolute(args[1], ec);
    return "snapshot " + (ec ? args[1] : path.string());
  }
  return {};
}

}  // namespace

int RunCtl(const std::vector<std::string>& args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const std::string command = BuildCommand(args);
  if (command.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  // Step 2: reach the module.
  const auto path = hid::virtual_module::VirtualModuleControlPath();
  std::string error;
  Fd fd = ConnectUnix(path, SOCK_STREAM, error);
  if (!fd) {
    std::fprintf(stderr, "varnex-lcd ctl: no module answers: %s\n", error.c_str());
    return 1;
  }
  // Ten seconds without any bytes make recv fail, which the loop reports as an unfinished answer
  // instead of hanging.
  timeval timeout{10, 0};
  ::setsockopt(fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  const std::string line = command + "\n";
  // A short send counts as a failure too.
  if (::send(fd.Get(), line.data(), line.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(line.size())) {
    std::fprintf(stderr, "varnex-lcd ctl: cannot send to '%s'\n", path.c_str());
    return 1;
  }

  // Step 3: print the answer up to its last line, "ok" or "error: ...".
  std::string pending;
  char buffer[4096];
  for (;;) {
    std::size_t end;
    // Whole lines are handled before reading more, so an answer split across reads waits in
    // pending until its newline arrives.
    while ((end = pending.find('\n')) != std::string::npos) {
      const std::string answer = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (answer == "ok") {
        return 0;
      }
      if (answer.rfind("error: ", 0) == 0) {
        // Offset 7 skips "error: ", so "error: the module is unplugged" prints as "varnex-lcd ctl:
        // the module is unplugged".
        std::fprintf(stderr, "varnex-lcd ctl: %s\n", answer.c_str() + 7);
        return 1;
      }
      std::fwrite(answer.data(), 1, answer.size(), stdout);
      std::fputc('\n', stdout);
    }
    const ssize_t n = ::recv(fd.Get(), buffer, sizeof(buffer), 0);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // Zero means the module closed the socket before its last line; a negative value includes the
    // receive timeout.
    if (n <= 0) {
      std::fprintf(stderr, "varnex-lcd ctl: the module at '%s' did not finish its answer\n",
                   path.c_str());
      return 1;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace lcdmodule
