// The real varnex-lcd program, driven as the HID layer's virtual backend and
// `varnex-lcd ctl` drive it: one handle at a time, acknowledgements, state,
// keys, unplugging and plugging in, views and clean shutdown.

#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devices/lcdmodule/internal/Rc5Report.h"
#include "devices/lcdmodule/varnex-lcd/UnixSocket.h"
#include "platform/hid/VirtualModuleProtocol.h"
#include "testing/ChildProcess.h"
#include "testing/TestEnv.h"
#include "testing/WaitUntil.h"

namespace lcdmodule {
namespace {

namespace fs = std::filesystem;
namespace protocol = hid::virtual_module;
using namespace std::chrono_literals;
using testing_env::WaitUntil;

fs::path Program() {
  return testing_env::BinDir() / "varnex-lcd";
}

// The module's program with `args`.
std::vector<std::string> Command(std::vector<std::string> args) {
  args.insert(args.begin(), Program().string());
  return args;
}

struct Ctl {
  int status = -1;
  std::string out;
};

Ctl RunCtl(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"ctl"};
  all.insert(all.end(), args.begin(), args.end());
  auto run = testing_env::RunProgram(Command(all), 10s);
  return {run.status, run.output};
}

// The value of the "name value" line of `ctl state`.
std::string StateLine(const std::string& state, const std::string& name) {
  std::istringstream in(state);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(name + " ", 0) == 0) {
      return line.substr(name.size() + 1);
    }
  }
  return "<missing>";
}

std::vector<std::string> Screen(const std::string& state) {
  std::istringstream in(state);
  std::vector<std::string> lines;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (inside) {
      lines.push_back(line);
    }
    inside = inside || line == "screen";
  }
  return lines;
}

// One open handle on the module, speaking the wire protocol.
class Handle {
 public:
  explicit Handle(const fs::path& socket) {
    std::string error;
    m_fd = ConnectUnix(socket, SOCK_SEQPACKET, error);
    timeval timeout{5, 0};
    if (m_fd) {
      ::setsockopt(m_fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    }
  }
  bool ok() const { return static_cast<bool>(m_fd); }

  // The next message, empty on end-of-file or timeout.
  std::vector<std::uint8_t> Receive() {
    std::vector<std::uint8_t> message(64);
    const ssize_t n = ::recv(m_fd.Get(), message.data(), message.size(), 0);
    message.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return message;
  }

  // Writes one output report and waits for its acknowledgement.
  bool Write(const Report& report) {
    std::uint8_t message[9] = {static_cast<std::uint8_t>(protocol::kOutput)};
    std::copy(report.begin(), report.end(), message + 1);
    if (::send(m_fd.Get(), message, sizeof(message), MSG_NOSIGNAL) != sizeof(message)) {
      return false;
    }
    return Receive() == std::vector<std::uint8_t>{'A', 0};
  }

  bool SendRaw(const std::vector<std::uint8_t>& bytes) {
    return ::send(m_fd.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }

 private:
  Fd m_fd;
};

const std::vector<std::uint8_t> kHello = {'H', 0xC0, 0x07, 0x01, 0x15, 0x08, 0x00};
const std::vector<Report> kStartUp = {{0x0C, 0x01}, {0x04, 0x01}, {0x05, 0x01, 0x3F}, {0x01, 0x01}};

class VarnexLcd : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = testing_env::MakeDir("lcd");
    m_socket = m_dir / "lcd.sock";
    ::setenv("VARNEX_LCD_SOCKET", m_socket.c_str(), 1);
  }

  void TearDown() override {
    if (m_module) {
      m_module->End(SIGTERM, 10s);
    }
  }

  void Start(std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"--view", "none"});
    m_module = std::make_unique<testing_env::ChildProcess>(Command(args));
    ASSERT_TRUE(m_module->Started());
    // The module listens once a handle can be opened (a socket file alone may
    // be one left behind).
    ASSERT_TRUE(WaitUntil([&] {
      std::string error;
      return fs::exists(Control()) && ConnectUnix(m_socket, SOCK_SEQPACKET, error);
    })) << "the module never made its sockets";
  }

  fs::path Control() const {
    fs::path path = m_socket;
    path += ".ctl";
    return path;
  }

  std::unique_ptr<Handle> Open() {
    auto handle = std::make_unique<Handle>(m_socket);
    EXPECT_TRUE(handle->ok());
    EXPECT_EQ(handle->Receive(), kHello);
    return handle;
  }

  fs::path m_dir;
  fs::path m_socket;
  std::unique_ptr<testing_env::ChildProcess> m_module;
};

TEST_F(VarnexLcd, DecodesReportsAndPrintsItsState) {
  Start({"--log", (m_dir / "reports.log").string()});
  auto handle = Open();
  for (const Report& report : kStartUp) {
    ASSERT_TRUE(handle->Write(report));
  }
  ASSERT_TRUE(handle->Write({0x02, 0xC2, 0x70, 0xDE}));  // LED 1, left half
  ASSERT_TRUE(handle->Write({0x05, 0x03, 0xC0, 0x4A, 0xBA}));
  ASSERT_TRUE(handle->Write({0x05, 0x81, 0x10}));
  // Not a report: ignored, no acknowledgement; the next write still works.
  ASSERT_TRUE(handle->SendRaw({'O', 0x05, 0x81}));
  ASSERT_TRUE(handle->SendRaw({'X', 0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(handle->Write({0x05, 0x81, 0x00}));  // column 11, page 2: stays dark

  const Ctl state = RunCtl({"state"});
  ASSERT_EQ(state.status, 0) << state.out;
  EXPECT_EQ(StateLine(state.out, "plugged"), "yes");
  EXPECT_EQ(StateLine(state.out, "handles"), "1");
  EXPECT_EQ(StateLine(state.out, "iic"), "on");
  EXPECT_EQ(StateLine(state.out, "lcd"), "on");
  EXPECT_EQ(StateLine(state.out, "rc5"), "on");
  EXPECT_EQ(StateLine(state.out, "port"), "0xde");
  EXPECT_EQ(StateLine(state.out, "leds"), "1 0 0 0 0");
  EXPECT_EQ(StateLine(state.out, "left"), "display on start 0 page 2 column 12");
  const std::vector<std::string> screen = Screen(state.out);
  ASSERT_EQ(screen.size(), 64u);
  for (int y = 0; y < 64; ++y) {
    ASSERT_EQ(screen[y].size(), 128u);
    std::string expected(128, '.');
    if (y == 20) {
      expected[10] = '#';
    }
    EXPECT_EQ(screen[y], expected) << y;
  }

  // Every report in the log, in hex. The handle's number is not checked: a
  // readiness probe of Start() may or may not have taken a number first.
  std::ifstream log(m_dir / "reports.log");
  std::stringstream text;
  text << log.rdbuf();
  const auto logged = [&text](const std::string& report) {
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) {
      const auto at = line.find(" out c");
      if (at != std::string::npos && line.size() > report.size() &&
          line.compare(line.size() - report.size(), report.size(), report) == 0 &&
          line[line.size() - report.size() - 1] == ' ') {
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(logged("05 03 c0 4a ba 00 00 00")) << text.str();
  EXPECT_TRUE(logged("02 c2 70 de 00 00 00 00"));
}

// Like the chip's driver the module serves one open at a time; the keys go
// to the handle that holds it.
TEST_F(VarnexLcd, ServesOneHandleAtATimeAndSendsItTheKeys) {
  Start({"--address", "30"});
  auto first = Open();
  {
    Handle second(m_socket);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.Receive(), std::vector<std::uint8_t>{'B'});
    EXPECT_TRUE(second.Receive().empty()) << "a refused handle is closed";
  }
  EXPECT_EQ(StateLine(RunCtl({"state"}).out, "handles"), "1");

  ASSERT_TRUE(first->Write({0x0C, 0x01}));
  ASSERT_EQ(RunCtl({"key", "53"}).status, 0);
  ASSERT_EQ(RunCtl({"key", "0x75"}).status, 0);
  // Each key is a new press: the toggle bit flips.
  for (const Rc5Code code : {Rc5Code{30, 53, false}, Rc5Code{30, 117, true}}) {
    const Report expected = BuildRc5Report(code);
    std::vector<std::uint8_t> message = {'I'};
    message.insert(message.end(), expected.begin(), expected.end());
    EXPECT_EQ(first->Receive(), message);
  }
  EXPECT_EQ(RunCtl({"key", "128"}).status, 1);

  // Once the holder closes, the next open is served at once.
  first.reset();
  auto next = Open();
  // RC5 mode off: the chip reports no codes.
  ASSERT_TRUE(next->Write({0x0C, 0x00}));
  EXPECT_EQ(RunCtl({"key", "53"}).status, 1);
  EXPECT_EQ(RunCtl({"key"}).status, 2);
  EXPECT_EQ(RunCtl({"jump"}).status, 2);
}

TEST_F(VarnexLcd, UnplugClosesHandlesAndPlugBringsThePoweredOffModuleBack) {
  Start();
  auto handle = Open();
  for (const Report& report : kStartUp) {
    ASSERT_TRUE(handle->Write(report));
  }
  ASSERT_TRUE(handle->Write({0x05, 0x81, 0xFF}));

  ASSERT_EQ(RunCtl({"unplug"}).status, 0);
  EXPECT_FALSE(fs::exists(m_socket));
  EXPECT_TRUE(handle->Receive().empty()) << "the handle must see end-of-file";
  const Ctl state = RunCtl({"state"});
  EXPECT_EQ(StateLine(state.out, "plugged"), "no");
  EXPECT_EQ(StateLine(state.out, "handles"), "0");
  EXPECT_EQ(StateLine(state.out, "lcd"), "off");
  EXPECT_EQ(RunCtl({"key", "1"}).status, 1);
  EXPECT_EQ(RunCtl({"unplug"}).status, 0) << "unplugging twice is harmless";

  ASSERT_EQ(RunCtl({"plug"}).status, 0);
  ASSERT_TRUE(fs::exists(m_socket));
  auto again = Open();
  ASSERT_TRUE(again->Write({0x04, 0x01}));
  const Ctl after = RunCtl({"state"});
  EXPECT_EQ(StateLine(after.out, "handles"), "1");
  EXPECT_EQ(StateLine(after.out, "left"), "display off start 0 page 0 column 0");
  EXPECT_EQ(Screen(after.out), std::vector<std::string>(64, std::string(128, '.')));
}

TEST_F(VarnexLcd, SnapshotsShowTheGlassAsMounted) {
  Start({"--png", (m_dir / "png").string()});
  auto handle = Open();
  for (const Report& report : kStartUp) {
    ASSERT_TRUE(handle->Write(report));
  }
  ASSERT_TRUE(handle->Write({0x02, 0xC2, 0x70, 0x5F}));  // LED 5, left half
  ASSERT_TRUE(handle->Write({0x05, 0x03, 0xC0, 0x4A, 0xBA}));
  ASSERT_TRUE(handle->Write({0x05, 0x81, 0x10}));  // device (10, 20)
  ASSERT_EQ(RunCtl({"snapshot", (m_dir / "now.png").string()}).status, 0);
  EXPECT_EQ(RunCtl({"snapshot", (m_dir / "missing" / "x.png").string()}).status, 1);

  auto blackPixels = [](const fs::path& path) {
    std::vector<std::pair<int, int>> black;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
      return black;
    }
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0 ||
        image.width != 128 || image.height != 64) {
      return black;
    }
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 128; ++x) {
        if (pixels[y * 128 + x] == 0) {
          black.emplace_back(x, y);
        }
      }
    }
    return black;
  };
  const std::vector<std::pair<int, int>> expected = {{117, 43}};
  EXPECT_EQ(blackPixels(m_dir / "now.png"), expected);

  // The views: snapshots once the reports settled; the last one shows it all.
  fs::path latest;
  ASSERT_TRUE(WaitUntil([&] {
    for (const auto& entry : fs::directory_iterator(m_dir / "png")) {
      if (entry.path().extension() == ".png" && entry.path() > latest) {
        latest = entry.path();
      }
    }
    return !latest.empty() && blackPixels(latest) == expected;
  })) << latest;
}

TEST_F(VarnexLcd, RateSpacesTheAcknowledgements) {
  Start({"--rate", "50"});
  auto handle = Open();
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(handle->Write({0x0C, 0x01}));
  }
  // Ten reports at 50 a second take at least 200 ms (the first one's turn
  // included); a slow machine only makes it longer.
  EXPECT_GE(std::chrono::steady_clock::now() - begin, 190ms);
}

TEST_F(VarnexLcd, RefusesASecondModuleAndCleansUpOnSigterm) {
  Start();
  testing_env::ChildProcess second(Command({"--view", "none"}));
  EXPECT_EQ(second.Wait(10s), 1);
  EXPECT_TRUE(fs::exists(m_socket));

  EXPECT_EQ(m_module->End(SIGTERM, 10s), 0);
  m_module.reset();
  EXPECT_FALSE(fs::exists(m_socket));
  EXPECT_FALSE(fs::exists(Control()));
  EXPECT_EQ(RunCtl({"state"}).status, 1);

  // A socket file left behind by a module that died is taken over.
  {
    std::string error;
    Fd stale = ListenUnix(m_socket, SOCK_SEQPACKET, error);
    ASSERT_TRUE(stale) << error;
  }
  ASSERT_TRUE(fs::exists(m_socket));
  Start();
  auto handle = Open();
  EXPECT_TRUE(handle->Write({0x0C, 0x01}));
  // The sockets are bound under a name of their own and moved into place.
  for (const auto& entry : fs::directory_iterator(m_socket.parent_path())) {
    EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace lcdmodule
