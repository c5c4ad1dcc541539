/*
 * Starts the varnex-lcd module as a child process for tests and reads back what it did. The
 * constructor points the module's socket variable at a fresh test folder, then launches the module
 * with no view and a report log there, and waits for the socket file. Ctl runs the same program's
 * ctl subcommand. Read parses its state output into fields and a 128 × 64 glass, and Settled polls
 * Read until the glass stops changing. Reports parses the log's output lines. The free helpers map
 * picture coordinates onto a glass turned by 180°.
 */
#include "server/tests/LcdProcess.h"

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "testing/TestEnv.h"
#include "testing/WaitUntil.h"

namespace server_test {
namespace {

std::string Program() {
  return (testing_env::BinDir() / "varnex-lcd").string();
}

// The socket's variable is set before the module starts, so the module and
// this process's HID layer meet at the test's own socket.
std::filesystem::path SocketInFolder(const std::filesystem::path& folder) {
  std::filesystem::path socket = folder / "lcd.sock";
  // setenv overwrites any earlier value, so the newest LcdProcess decides the socket for the whole
  // test process.
  setenv("VARNEX_LCD_SOCKET", socket.c_str(), 1);
  return socket;
}

std::vector<std::string> Command(const std::filesystem::path& log,
                                 const std::vector<std::string>& options) {
  // The module gets no view and a report log, followed by the caller's options.
  std::vector<std::string> command = {Program(), "--view", "none", "--log", log.string()};
  command.insert(command.end(), options.begin(), options.end());
  return command;
}

}  // namespace

// Members initialize in declaration order. The socket variable is set and the folder made before
// the log path derives from it and before the process starts.
LcdProcess::LcdProcess(const std::vector<std::string>& options)
    : m_socket(SocketInFolder(testing_env::MakeDir("lcd"))),
      m_log(m_socket.parent_path() / "reports.log"),
      m_process(Command(m_log, options)) {
  // The module counts as running only if it started and its socket file appeared before WaitUntil
  // gave up.
  m_running = m_process.Started() &&
              testing_env::WaitUntil([&] { return std::filesystem::exists(m_socket); });
}

LcdProcess::~LcdProcess() {
  m_process.End(SIGTERM);
}

std::vector<std::string> LcdProcess::Ctl(const std::string& args) const {
  std::vector<std::string> lines;
  std::istringstream output(testing_env::RunProgram(Program(), "ctl " + args).output);
  for (std::string line; std::getline(output, line);) {
    lines.push_back(line);
  }
  return lines;
}

lcdmodule::Glass LcdProcess::Settled() const {
  lcdmodule::Glass before = Read().glass;
  // Up to 200 rounds 60 ms apart, about 12 s. The glass is returned as soon as two reads in a row
  // match, else the last one read.
  for (int i = 0; i < 200; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    lcdmodule::Glass now = Read().glass;
    if (now == before) return now;
    before = now;
  }
  return before;
}

LcdProcess::State LcdProcess::Read() const {
  State state;
  const std::vector<std::string> lines = Ctl("state");
  std::size_t at = 0;
  // Lines before "screen" are fields split at the first space. A line without a space becomes a
  // key with an empty value.
  for (; at < lines.size() && lines[at] != "screen"; ++at) {
    const std::size_t space = lines[at].find(' ');
    state.fields[lines[at].substr(0, space)] =
        space == std::string::npos ? "" : lines[at].substr(space + 1);
  }
  // The pre-increment skips the "screen" line. Each of up to 64 rows then sets up to 128 pixels,
  // '#' lit, and short or missing rows leave pixels untouched.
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
    // Only "out" lines count. At most eight hex words are read, so a trailing note is ignored, and
    // a line with fewer bytes gives a shorter report.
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
  // Turning maps (x, y) to (127 − x, 63 − y), so (0, 0) lands at (127, 63).
  for (const auto& [x, y] : black) glass.Set(127 - x, 63 - y, true);
  return glass;
}

bool Drawn(const lcdmodule::Glass& glass, int x, int y) {
  return glass.Lit(127 - x, 63 - y);
}

int DrawnIn(const lcdmodule::Glass& glass, int left, int top, int right, int bottom) {
  int count = 0;
  // The rectangle is half-open: left 0, right 2, top 0, bottom 1 checks only (0, 0) and (1, 0).
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) count += Drawn(glass, x, y) ? 1 : 0;
  }
  return count;
}

}  // namespace server_test
