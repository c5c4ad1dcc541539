#include "testing/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "testing/FileText.h"
#include "testing/TestEnv.h"

extern char** environ;

namespace testing_env {

ChildProcess::ChildProcess(std::vector<std::string> argv) {
  static std::atomic<int> serial{0};
  const std::string name =
      argv.empty() ? "empty" : std::filesystem::path(argv.front()).filename().string();
  // Outside a test process (a benchmark) there is no folder to keep it in.
  m_output = Root().empty() ? std::filesystem::path("/dev/null")
                            : Root() / ("child-" + std::to_string(++serial) + "-" + name + ".txt");
  if (argv.empty()) {
    return;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (std::string& arg : argv) {
    args.push_back(arg.data());
  }
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  if (::posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    m_pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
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
