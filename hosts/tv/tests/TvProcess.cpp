/*
 * Starts a program as a child whose standard output and error go to a file of its own under the
 * test root, and lets tests signal it, poll it, wait for it and read what it wrote. Exited reaps
 * the child at most once and keeps its exit code; Wait builds on it, and the destructor kills and
 * reaps a child never reaped. WaitFor polls a condition, and Drawn and DrawnIn read the module's
 * glass turned half a turn.
 */
#include "hosts/tv/tests/TvProcess.h"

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

namespace tvhost_test {

TvProcess::TvProcess(const std::vector<std::string>& args)
    : TvProcess((testing_env::BinDir() / "varnex-tv").string(), args) {}

TvProcess::TvProcess(const std::string& program, const std::vector<std::string>& args) {
  static int serial = 0;
  // The counter gives each child its own file: the third child of varnex-tv writes
  // varnex-tv-3.txt.
  m_output = testing_env::Root() / (std::filesystem::path(program).filename().string() + "-" +
                                    std::to_string(++serial) + ".txt");
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Comes after the open, so standard error shares the file just opened on standard output.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // A failed spawn leaves m_pid at -1, so Exited reports true at once and Wait returns -1.
  if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
  posix_spawn_file_actions_destroy(&actions);
}

TvProcess::~TvProcess() {
  if (m_pid > 0 && !m_reaped) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
}

void TvProcess::Signal(int signal) const {
  if (m_pid > 0 && !m_reaped) ::kill(m_pid, signal);
}

bool TvProcess::Exited() {
  if (m_reaped || m_pid <= 0) return true;
  int status = 0;
  if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
    m_reaped = true;
    // A child ended by a signal records -1.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return m_reaped;
}

int TvProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!Exited() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return m_reaped ? m_status : -1;
}

std::string TvProcess::Output() const {
  std::ifstream in(m_output);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool Drawn(const lcdmodule::Glass& glass, int x, int y) {
  // Drawn (0, 0) is glass (127, 63), and drawn (127, 63) is glass (0, 0).
  return glass.Lit(127 - x, 63 - y);
}

int DrawnIn(const lcdmodule::Glass& glass, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) count += Drawn(glass, x, y) ? 1 : 0;
  }
  return count;
}

}  // namespace tvhost_test
