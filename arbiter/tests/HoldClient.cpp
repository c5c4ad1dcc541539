#include "arbiter/tests/HoldClient.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "testing/TestEnv.h"

extern char** environ;

namespace arbiter_test {
namespace {
std::atomic<int> g_clients{0};
}

HoldClient::HoldClient(const std::string& windowClass, const std::string& caption,
                       const std::string& exe)
    : m_caption(caption),
      m_output(testing_env::Root() / ("hold-" + std::to_string(g_clients++) + ".out")) {
  const std::string program = (testing_env::BinDir() / "varnex-ctl").string();
  std::vector<std::string> argv = {program, "hold",  "--class", windowClass, "--caption",
                                   caption, "--exe", exe,       "--stamp"};
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (auto& arg : argv) {
    args.push_back(arg.data());
  }
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, args.data(), environ) != 0) {
    m_pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
}

HoldClient::~HoldClient() {
  if (m_pid > 0 && !m_reaped) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
}

std::string HoldClient::Output() const {
  std::ifstream in(m_output);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<ClientLine> HoldClient::Lines() const {
  std::vector<ClientLine> lines;
  std::istringstream in(Output());
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream fields(text);
    ClientLine line;
    if (fields >> line.stamp >> line.word) {
      lines.push_back(line);
    }
  }
  return lines;
}

long long HoldClient::StampOf(const std::string& word) const {
  for (const auto& line : Lines()) {
    if (line.word == word) {
      return line.stamp;
    }
  }
  return -1;
}

bool HoldClient::Said(const std::string& word, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (StampOf(word) >= 0) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= end || (Exited() && StampOf(word) < 0)) {
      return StampOf(word) >= 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool HoldClient::Exited() {
  if (m_reaped) {
    return true;
  }
  if (m_pid <= 0) {
    return true;
  }
  int status = 0;
  if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
    m_reaped = true;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return m_reaped;
}

int HoldClient::Wait(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!Exited()) {
    if (std::chrono::steady_clock::now() >= end) {
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return m_status;
}

}  // namespace arbiter_test
