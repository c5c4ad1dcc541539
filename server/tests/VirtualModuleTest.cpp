// The device component driving the real virtual display module program
// through the HID layer's virtual backend: what the module's glass, LEDs and
// modes show, its remote keys, unplugging and plugging in.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "platform/hid/VirtualModuleBackend.h"
#include "platform/hid/tests/MessagePump.h"
#include "server/tests/PixtorFixture.h"
#include "testing/TestEnv.h"

extern char** environ;

namespace pixtor_test {
namespace {

using namespace std::chrono_literals;
using hid_test::PumpUntil;

// A running varnex-lcd with its socket in the test's own folder.
class ModuleProcess {
 public:
  ModuleProcess() {
    m_socket = testing_env::MakeDir("lcd") / "lcd.sock";
    setenv("VARNEX_LCD_SOCKET", m_socket.c_str(), 1);
    const std::string program = (testing_env::BinDir() / "varnex-lcd").string();
    std::vector<std::string> args = {program, "--view", "none"};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& arg : args) {
      argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      m_pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ModuleProcess() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }

  bool Running() const { return m_pid > 0; }
  const std::filesystem::path& Socket() const { return m_socket; }

  // `varnex-lcd ctl ARGS`; the answer's lines.
  std::vector<std::string> Ctl(const std::string& args) const {
    const std::string command = (testing_env::BinDir() / "varnex-lcd").string() + " ctl " + args;
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
      return lines;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
      std::string line = buffer;
      if (!line.empty() && line.back() == '\n') {
        line.pop_back();
      }
      lines.push_back(line);
    }
    pclose(pipe);
    return lines;
  }

  // The "name value" lines of `ctl state` and the glass after "screen".
  struct State {
    std::map<std::string, std::string> fields;
    lcdmodule::Glass glass;
  };
  State Read() const {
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

 private:
  std::filesystem::path m_socket;
  pid_t m_pid = -1;
};

TEST(VirtualModuleTest, ComponentDrivesTheModuleProgram) {
  ModuleProcess module;
  ASSERT_TRUE(module.Running());
  ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(module.Socket()); }));

  auto pixtor = std::make_unique<TPixtor>(
      hid::ControllerConfig{{std::make_shared<hid::VirtualModuleBackend>(module.Socket())},
                            hid::Notifications::ThreadMessages});
  ASSERT_EQ(pixtor->HeldDevicePath(), module.Socket().string());
  std::mutex mutex;
  std::vector<int> keys;
  pixtor->SetOnIrCommand([&](BYTE, BYTE key, bool) {
    std::lock_guard lock(mutex);
    keys.push_back(key);
  });

  // A picture and an LED: the glass shows it turned as the module shows it.
  pixtor->SetRotate180(true);
  const Picture picture = WhiteWithBlack({{0, 0}, {10, 20}, {127, 63}, {64, 1}});
  pixtor->SetBitmap(picture);
  pixtor->SetLed3(true);
  ModuleProcess::State state = module.Read();
  EXPECT_EQ(state.fields["lcd"], "on");
  EXPECT_EQ(state.fields["iic"], "on");
  EXPECT_EQ(state.fields["leds"], "0 0 1 0 0");
  EXPECT_EQ(state.glass, GlassOf(TPixtor::FlipPicture(picture)));

  // A remote key reaches the handler on the reading thread.
  module.Ctl("key 53");
  EXPECT_TRUE(PumpUntil([&] {
    std::lock_guard lock(mutex);
    return !keys.empty();
  }));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(keys, std::vector<int>{53});
  }

  // Unplugged, the display is released; plugged in again, it is claimed and
  // brought up to the stored frame and the LEDs.
  module.Ctl("unplug");
  ASSERT_TRUE(PumpUntil([&] { return pixtor->HeldDevicePath().empty(); }));
  module.Ctl("plug");
  ASSERT_TRUE(PumpUntil([&] { return !pixtor->HeldDevicePath().empty(); }));
  state = module.Read();
  EXPECT_EQ(state.fields["leds"], "0 0 1 0 0");
  EXPECT_EQ(state.glass, GlassOf(pixtor->Bitmap()));

  pixtor.reset();
  state = module.Read();
  EXPECT_EQ(state.fields["lcd"], "off");
  EXPECT_EQ(state.fields["iic"], "off");
  EXPECT_EQ(state.fields["leds"], "0 0 0 0 0");
  EXPECT_EQ(state.glass.LitCount(), 0u);
  EXPECT_EQ(state.fields["handles"], "0");
}

}  // namespace
}  // namespace pixtor_test
