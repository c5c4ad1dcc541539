// The module's window on a real X server: what a person sees of the glass
// is what `varnex-lcd ctl state` says the glass holds, turned as mounted and
// at the scale asked for.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "devices/lcdmodule/varnex-lcd/UnixSocket.h"
#include "testing/ChildProcess.h"
#include "testing/TestEnv.h"
#include "testing/WaitUntil.h"
#include "testing/XServer.h"

namespace lcdmodule {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_env::Screenshot;
using Report = std::vector<std::uint8_t>;

constexpr std::uint32_t kBacklight = 0xA0C846;  // the window's glass
constexpr std::uint32_t kLitPixel = 0x182818;
constexpr int kScale = 3;

// One open handle on the module that writes output reports and waits for
// each acknowledgement.
class Writer {
 public:
  explicit Writer(const fs::path& socket) {
    std::string error;
    m_fd = ConnectUnix(socket, SOCK_SEQPACKET, error);
    if (m_fd) {
      timeval timeout{5, 0};
      ::setsockopt(m_fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      std::uint8_t hello[16];
      m_ok = ::recv(m_fd.Get(), hello, sizeof hello, 0) > 0 && hello[0] == 'H';
    }
  }
  bool Ok() const { return m_ok; }

  bool Write(const Report& report) {
    std::uint8_t message[9] = {'O'};
    std::copy(report.begin(), report.end(), message + 1);
    std::uint8_t ack[4] = {};
    return ::send(m_fd.Get(), message, sizeof message, MSG_NOSIGNAL) == sizeof message &&
           ::recv(m_fd.Get(), ack, sizeof ack, 0) == 2 && ack[0] == 'A' && ack[1] == 0;
  }

 private:
  Fd m_fd;
  bool m_ok = false;
};

// Switched on, then a pattern that is different in every direction written
// to the left half only (the right half stays dark), LEDs 1 and 3 lit.
std::vector<Report> PatternReports() {
  std::vector<Report> reports = {{0x0C, 0x01}, {0x04, 0x01}, {0x05, 0x01, 0x3F}, {0x01, 0x01}};
  // Port: LEDs 1 and 3 lit (0), left half selected, right not, out of reset.
  reports.push_back({0x02, 0xC2, 0x70, 0xDA});
  for (int page = 0; page < 8; ++page) {
    reports.push_back({0x05, 0x02, static_cast<std::uint8_t>(0xB8 | page), 0x40});
    for (int column = 0; column < 64;) {
      const int count = std::min(6, 64 - column);
      Report data = {0x05, static_cast<std::uint8_t>(0x80 | count)};
      for (int i = 0; i < count; ++i, ++column) {
        data.push_back(static_cast<std::uint8_t>((column * 7 + page * 13) ^ 0x5A));
      }
      reports.push_back(data);
    }
  }
  return reports;
}

// The "screen" lines of `ctl state`: 64 rows of 128 '#'/'.' as the device
// addresses them.
std::vector<std::string> StateScreen(const std::string& state) {
  std::istringstream in(state);
  std::vector<std::string> rows;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (inside) {
      rows.push_back(line);
    }
    inside = inside || line == "screen";
  }
  return rows;
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right, bottom exclusive
};

// Where the glass is in the screenshot: the pixels of its two colours.
Box GlassBox(const Screenshot& shot) {
  Box box;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const std::uint32_t pixel = shot.Pixel(x, y);
      if (pixel == kBacklight || pixel == kLitPixel) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
    }
  }
  return box;
}

// Screen pixels of the glass that differ from the state: every glass pixel
// is a kScale × kScale block, the device's (x, y) shown at (127 − x, 63 − y).
std::vector<std::string> Differences(const Screenshot& shot, const Box& box,
                                     const std::vector<std::string>& screen) {
  std::vector<std::string> differences;
  for (int y = 0; y < 64 * kScale; ++y) {
    for (int x = 0; x < 128 * kScale; ++x) {
      const int deviceX = 127 - x / kScale;
      const int deviceY = 63 - y / kScale;
      const bool lit = screen[deviceY][deviceX] == '#';
      const std::uint32_t seen = shot.Pixel(box.left + x, box.top + y);
      if (seen != (lit ? kLitPixel : kBacklight) && differences.size() < 10) {
        std::ostringstream text;
        text << "device (" << deviceX << "," << deviceY << ") " << (lit ? "lit" : "dark")
             << ", screen (" << x << "," << y << ") shows " << std::hex << seen;
        differences.push_back(text.str());
      }
    }
  }
  return differences;
}

TEST(WindowOnX, GlassShowsTheStateTurnedAndScaled) {
  testing_env::XServer x;
  ASSERT_TRUE(x.Running());
  const fs::path socket = testing_env::MakeDir("lcd") / "lcd.sock";
  setenv("VARNEX_LCD_SOCKET", socket.c_str(), 1);
  const std::string program = (testing_env::BinDir() / "varnex-lcd").string();
  testing_env::ChildProcess module(
      {program, "--view", "window", "--scale", std::to_string(kScale)});
  ASSERT_TRUE(testing_env::WaitUntil([&] {
    std::string error;
    return fs::exists(socket) && ConnectUnix(socket, SOCK_SEQPACKET, error);
  })) << module.Output();
  const std::string window = x.WaitForWindow("varnex-lcd: virtual display module");
  ASSERT_FALSE(window.empty()) << module.Output();

  // The readiness probe above may still hold the module for a moment.
  std::unique_ptr<Writer> writer;
  ASSERT_TRUE(testing_env::WaitUntil([&] {
    writer = std::make_unique<Writer>(socket);
    return writer->Ok();
  }));
  for (const Report& report : PatternReports()) {
    ASSERT_TRUE(writer->Write(report));
  }
  const auto state = testing_env::RunProgram({program, "ctl", "state"});
  ASSERT_EQ(state.status, 0) << state.output;
  const std::vector<std::string> screen = StateScreen(state.output);
  ASSERT_EQ(screen.size(), 64u);
  ASSERT_NE(state.output.find('#'), std::string::npos);
  for (const std::string& row : screen) {
    ASSERT_EQ(row.find('#', 64), std::string::npos) << "the right half stays dark";
  }

  Screenshot shot;
  Box box;
  std::vector<std::string> differences{"no screenshot"};
  testing_env::WaitUntil(
      [&] {
        shot = x.Shoot(window);
        box = GlassBox(shot);
        differences = box.right - box.left == 128 * kScale && box.bottom - box.top == 64 * kScale
                          ? Differences(shot, box, screen)
                          : std::vector<std::string>{"glass not found at its size"};
        return differences.empty();
      },
      20s, 250ms);
  EXPECT_EQ(box.right - box.left, 128 * kScale);
  EXPECT_EQ(box.bottom - box.top, 64 * kScale);
  EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);

  module.End(SIGTERM);
}

}  // namespace
}  // namespace lcdmodule
