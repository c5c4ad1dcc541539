/*
 * Runs a child program for the tests, with stdin read from /dev/null and stdout and stderr
 * together in a numbered file under the test root. Exited polls waitpid without blocking and
 * records the exit status once the child is reaped. Wait repeats that poll until a deadline, and
 * Signal and the destructor act only on a child that was started and not yet reaped. Output reads
 * the captured file.
 */
#include "hosts/player/tests/PlayerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "testing/TestEnv.h"

extern char** environ;

namespace player_test {

PlayerProcess::PlayerProcess(std::vector<std::string> argv) {
  // A process-wide counter gives each child its own file: child-1.txt, child-2.txt and so on.
  static int serial = 0;
  m_output = testing_env::Root() / ("child-" + std::to_string(++serial) + ".txt");
  std::vector<char*> args;
  // The pointers point into argv, which lives until posix_spawnp has copied them.
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The dup2 is listed after the open, so stderr receives the descriptor already opened on the
  // output file.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // If the spawn fails, m_pid is -1; Exited then reports true and Wait returns -1.
  if (posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0) m_pid = -1;
  posix_spawn_file_actions_destroy(&actions);
}

PlayerProcess::~PlayerProcess() {
  if (m_pid > 0 && !m_reaped) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
}

void PlayerProcess::Signal(int signal) const {
  if (m_pid > 0 && !m_reaped) ::kill(m_pid, signal);
}

bool PlayerProcess::Exited() {
  if (m_reaped || m_pid <= 0) return true;
  int status = 0;
  if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
    m_reaped = true;
    // A child ended by a signal records -1.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return m_reaped;
}

int PlayerProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!Exited() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Returns -1 if the child is still running at the deadline.
  return m_reaped ? m_status : -1;
}

std::string PlayerProcess::Output() const {
  std::ifstream in(m_output);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace player_test
