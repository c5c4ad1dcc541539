#pragma once
// Test support for orvane-show: the tool running in the background with its
// output (stdout and stderr) in a file of its own, and the glass its
// fixtures give.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "server/tests/LcdProcess.h"
#include "testing/TestEnv.h"

extern char** environ;

namespace orvane_show_test {

inline const std::filesystem::path kFixtures = SHOW_FIXTURES;

inline std::string Tool() {
  return (testing_env::BinDir() / "orvane-show").string();
}

class ShowProcess {
 public:
  explicit ShowProcess(std::vector<std::string> args) {
    static int started = 0;
    args.insert(args.begin(), Tool());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    m_output = testing_env::Root() / ("show-output-" + std::to_string(started++) + ".txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ShowProcess() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  ShowProcess(const ShowProcess&) = delete;
  ShowProcess& operator=(const ShowProcess&) = delete;

  // Sends `signal` (0: none) and waits up to `timeout` for the exit status;
  // -1 when it did not end normally or in time (it is killed then).
  int End(int signal, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    if (m_pid <= 0) return -1;
    if (signal != 0) kill(m_pid, signal);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Output() const {
    std::ifstream in(m_output);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  pid_t m_pid = -1;
  std::filesystem::path m_output;
};

// The fixtures' black rectangles (0,0)-(9,4) and (100,40)-(102,42), turned.
inline lcdmodule::Glass ExpectedGlass() {
  std::vector<std::pair<int, int>> black;
  for (int y = 0; y <= 4; ++y) {
    for (int x = 0; x <= 9; ++x) black.emplace_back(x, y);
  }
  for (int y = 40; y <= 42; ++y) {
    for (int x = 100; x <= 102; ++x) black.emplace_back(x, y);
  }
  return server_test::TurnedGlass(black);
}

inline bool WaitForGlass(const server_test::LcdProcess& lcd, const lcdmodule::Glass& expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (lcd.Read().glass == expected) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace orvane_show_test
