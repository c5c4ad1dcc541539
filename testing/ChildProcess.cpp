#include "testing/ChildProcess.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "testing/FileText.h"
#include "testing/TestEnv.h"

namespace testing_env {
namespace {

// The file to run for `name`: itself when it is a path, else the first
// executable of that name in PATH. Looked up before the fork: the child of
// a process with threads may only make plain system calls until it runs
// the program.
std::string Executable(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    return name;
  }
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  for (;;) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) {
      return {};
    }
    folders.remove_prefix(colon + 1);
  }
}

// The forked child's way to the program: system calls only. A failure is
// written to `report` as its errno before the child ends.
[[noreturn]] void RunInChild(pid_t parent, const ChildOptions& options, const char* program,
                             char* const* argv, const char* output, int report) {
  EndWithParent(parent, options.parentDeathSignal);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ready = in >= 0 && out >= 0 && ::dup2(in, STDIN_FILENO) >= 0 &&
               ::dup2(out, STDOUT_FILENO) >= 0 && ::dup2(out, STDERR_FILENO) >= 0;
  if (ready && options.descriptor3 >= 0) {
    // dup2 onto itself would keep the close-on-exec flag.
    ready = options.descriptor3 == 3 ? ::fcntl(3, F_SETFD, 0) == 0
                                     : ::dup2(options.descriptor3, 3) >= 0;
  }
  if (ready) {
    ::execv(program, argv);
  }
  const int error = errno;
  (void)!::write(report, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

void EndWithParent(pid_t parent, int signal) {
  ::prctl(PR_SET_PDEATHSIG, signal);
  // The parent may have died before the request: then nobody will send it.
  if (::getppid() != parent) {
    ::_exit(127);
  }
}

ChildProcess::ChildProcess(std::vector<std::string> argv, const ChildOptions& options) {
  static std::atomic<int> serial{0};
  const std::string name =
      argv.empty() ? "empty" : std::filesystem::path(argv.front()).filename().string();
  // Outside a test process (a benchmark) there is no folder to keep it in.
  m_output = Root().empty() ? std::filesystem::path("/dev/null")
                            : Root() / ("child-" + std::to_string(++serial) + "-" + name + ".txt");
  if (argv.empty()) {
    return;
  }
  const std::string program = Executable(argv.front());
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (std::string& arg : argv) {
    args.push_back(arg.data());
  }
  args.push_back(nullptr);
  // A pipe that the program's start closes (close-on-exec), or that carries
  // the reason it could not start.
  int report[2];
  if (program.empty() || ::pipe2(report, O_CLOEXEC) != 0) {
    return;
  }
  const pid_t parent = ::getpid();
  m_pid = ::fork();
  if (m_pid == 0) {
    RunInChild(parent, options, program.c_str(), args.data(), m_output.c_str(), report[1]);
  }
  ::close(report[1]);
  int error = 0;
  ssize_t n = 0;
  do {
    n = ::read(report[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (m_pid > 0 && n > 0) {
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
}

ChildProcess::~ChildProcess() {
  Kill();
}

void ChildProcess::Signal(int signal) const {
  if (m_pid > 0 && !m_reaped) {
    ::kill(m_pid, signal);
  }
}

bool ChildProcess::Exited() {
  if (m_pid <= 0 || m_reaped) {
    return true;
  }
  int status = 0;
  if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
    m_reaped = true;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return m_reaped;
}
int ChildProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!Exited()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return m_status;
}

int ChildProcess::End(int signal, std::chrono::milliseconds timeout) {
  if (signal != 0) {
    Signal(signal);
  }
  const int status = Wait(timeout);
  Kill();
  return status;
}

void ChildProcess::Kill() {
  if (m_pid > 0 && !m_reaped) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_reaped = true;
  }
}

std::string ChildProcess::Output() const {
  return ReadFileText(m_output);
}

ProgramResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  ChildProcess child(argv);
  ProgramResult result;
  result.status = child.End(0, timeout);
  result.output = child.Output();
  return result;
}

ProgramResult RunProgram(const std::string& program, const std::string& args,
                         std::chrono::milliseconds timeout) {
  std::vector<std::string> argv{program};
  std::size_t at = 0;
  while (at < args.size()) {
    const std::size_t end = std::min(args.find(' ', at), args.size());
    if (end > at) {
      argv.push_back(args.substr(at, end - at));
    }
    at = end + 1;
  }
  return RunProgram(argv, timeout);
}

}  // namespace testing_env
