/*
 * Starts the Quorbit program beside the test binary as a child process with posix_spawn, sending
 * its standard output and standard error into one numbered file under the test root. Exited polls
 * the child without blocking and records its exit status once it is reaped. Wait repeats that poll
 * every 10 ms until a deadline. The destructor kills and reaps a child that is still running.
 */
#include "apps/quorbit/tests/QuorbitProcess.h"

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

namespace quorbit_test {

std::string QuorbitProgram() {
  return (testing_env::BinDir() / "Quorbit").string();
}

QuorbitProcess::QuorbitProcess(const std::vector<std::string>& args) {
  static int serial = 0;
  // The static counter gives each process started in the run its own output file, such as
  // quorbit-1.txt and then quorbit-2.txt.
  m_output = testing_env::Root() / ("quorbit-" + std::to_string(++serial) + ".txt");
  std::vector<std::string> words{QuorbitProgram()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must stay alive until posix_spawn has copied
  // them.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The dup2 is queued after the open, so standard error goes to the file just opened on standard
  // output.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    // A pid of -1 makes Exited report true at once and Wait return -1.
    m_pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
}

QuorbitProcess::~QuorbitProcess() {
  if (m_pid > 0 && !m_reaped) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
}

bool QuorbitProcess::Exited() {
  if (m_reaped || m_pid <= 0) return true;
  int status = 0;
  if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
    m_reaped = true;
    // A child ended by a signal rather than by exit gets status -1.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return m_reaped;
}

int QuorbitProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!Exited() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A timeout, a failed spawn and a death by signal all give -1.
  return m_reaped ? m_status : -1;
}

std::string QuorbitProcess::Output() const {
  std::ifstream in(m_output);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace quorbit_test
