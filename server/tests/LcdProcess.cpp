#include "server/tests/LcdProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "testing/TestEnv.h"

extern char** environ;

namespace server_test {
namespace {

std::string Program() {
  return (testing_env::BinDir() / "varnex-lcd").string();
}

}  // namespace

LcdProcess::LcdProcess(const std::vector<std::string>& options) {
  const std::filesystem::path folder = testing_env::MakeDir("lcd");
  m_socket = folder / "lcd.sock";
  m_log = folder / "reports.log";
  setenv("VARNEX_LCD_SOCKET", m_socket.c_str(), 1);
  std::vector<std::string> args = {Program(), "--view", "none", "--log", m_log.string()};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (posix_spawn(&m_pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    m_pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (m_pid > 0 && std::chrono::steady_clock::now() < deadline) {
    if (std::filesystem::exists(m_socket)) {
      m_running = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

LcdProcess::~LcdProcess() {
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }
}

std::vector<std::string> LcdProcess::Ctl(const std::string& args) const {
  std::vector<std::string> lines;
  FILE* pipe = popen((Program() + " ctl " + args + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return lines;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  pclose(pipe);
  return lines;
}

LcdProcess::State LcdProcess::Read() const {
  State state;
  const std::vector<std::string> lines = Ctl("state");
  std::size_t at = 0;
  for (; at < lines.size() && lines[at] != "screen"; ++at) {
    const std::size_t space = lines[at].find(' ');
    state.fields[lines[at].substr(0, space)] =
        space == std::string::npos ? "" : lines[at].substr(space + 1);
  }
  for (int y = 0; y < 64 && ++at < lines.size(); ++y) {
    for (int x = 0; x < 128 && x < static_cast<int>(lines[at].size()); ++x) {
      state.glass.Set(x, y, lines[at][x] == '#');
    }
  }
  return state;
}

// Lines "SECONDS out cN B0 … B7[ note]".
std::vector<Report> LcdProcess::Reports() const {
  std::vector<Report> reports;
  std::ifstream in(m_log);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string stamp, direction, client;
    words >> stamp >> direction >> client;
    if (direction != "out") continue;
    Report report;
    std::string byte;
    while (report.size() < 8 && words >> byte) {
      report.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
    }
    reports.push_back(report);
  }
  return reports;
}

lcdmodule::Glass TurnedGlass(const std::vector<std::pair<int, int>>& black) {
  lcdmodule::Glass glass;
  for (const auto& [x, y] : black) glass.Set(127 - x, 63 - y, true);
  return glass;
}

}  // namespace server_test
