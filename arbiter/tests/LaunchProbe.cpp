// A program the tests start in place of real applications: it appends one
// line "<argv[0]>\t<working folder>\t<argument count>" to launches.log in
// $XDG_RUNTIME_DIR, so a test sees what was started, where, and how often.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr) {
    return 2;
  }
  char cwd[4096] = {};
  if (::getcwd(cwd, sizeof cwd) == nullptr) {
    cwd[0] = '?';
  }
  const std::string line =
      std::string(argv[0]) + '\t' + cwd + '\t' + std::to_string(argc - 1) + '\n';
  const int fd = ::open((std::string(runtime) + "/launches.log").c_str(),
                        O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    return 3;
  }
  const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  return ok ? 0 : 4;
}
