#include "apps/halvent/tests/HalventProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "testing/TestEnv.h"

extern char** environ;

namespace halvent_test {

std::string HalventProgram() {
  return (testing_env::BinDir() / "Halvent").string();
}

HalventProcess::HalventProcess() : HalventProcess(HalventProgram(), {}) {}

HalventProcess::HalventProcess(const std::string& program, const std::vector<std::string>& args) {
  static int serial = 0;
  m_output = testing_env::Root() / ("halvent-" + std::to_string(++serial) + ".txt");
  std::vector<std::string> command = {program};
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    m_pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
}

HalventProcess::~HalventProcess() {
  if (m_pid > 0 && !m_reaped) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
}

void HalventProcess::Signal(int signal) const {
  if (m_pid > 0 && !m_reaped) ::kill(m_pid, signal);
}

bool HalventProcess::Exited() {
  if (m_reaped) return true;
  if (m_pid <= 0) return true;
  int status = 0;
  if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
    m_reaped = true;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return m_reaped;
}

int HalventProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!Exited() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return m_reaped ? m_status : -1;
}

std::string HalventProcess::Output() const {
  std::ifstream in(m_output);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace halvent_test
