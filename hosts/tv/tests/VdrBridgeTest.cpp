// varnex-tv against a real VDR: VDR runs without a tuner, with the
// xineliboutput plug-in as its output device, a private configuration
// folder and a free SVDRP port; an EPG event put in with PUTE reaches the
// module's glass, and a remote key raises VDR's volume.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "hosts/tv/SvdrpClient.h"
#include "hosts/tv/tests/TvProcess.h"
#include "server/tests/LcdProcess.h"
#include "testing/RegisteredModule.h"
#include "testing/TestEnv.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using lcdmodule::Glass;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

// VDR with one channel, on `port`, until the object goes.
class VdrProcess {
 public:
  explicit VdrProcess(int port) : m_client("127.0.0.1", port) {
    const auto root = testing_env::MakeDir("vdr");
    const auto config = root / "config";
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(root / "cache");
    std::filesystem::create_directories(root / "video");
    std::ofstream(config / "channels.conf")
        << "Test TV;Varnex:11836:hC34M2O0S0:S19.2E:27500:101=2:102=deu@3:104:0:28106:1:1101:0\n";
    std::ofstream(config / "sources.conf") << "S19.2E  Astra 1KR/1L/1M/1N\n";
    std::ofstream(config / "svdrphosts.conf") << "127.0.0.1\n";
    std::ofstream(config / "setup.conf");
    m_output = root / "vdr.txt";
    std::vector<std::string> words{"vdr",
                                   "--config=" + config.string(),
                                   "--cachedir=" + (root / "cache").string(),
                                   "--video=" + (root / "video").string(),
                                   "--epgfile=-",
                                   "--port=" + std::to_string(port),
                                   "--no-kbd",
                                   "--log=1",
                                   "-P",
                                   "xineliboutput --local=none --remote=none"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawnp(&m_pid, "vdr", &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    m_running = m_pid > 0 && WaitFor([&] { return m_client.Converse({}).has_value(); });
  }
  ~VdrProcess() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
  }
  VdrProcess(const VdrProcess&) = delete;
  VdrProcess& operator=(const VdrProcess&) = delete;

  bool Running() const { return m_running; }
  std::string Output() const {
    std::ifstream in(m_output);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The last reply line of `command`, or "" when VDR does not answer.
  std::string Ask(const std::string& command) {
    const auto replies = m_client.Converse({command});
    return replies ? replies->front().back().text : "";
  }
  int Volume() {
    const std::string text = Ask("VOLU");  // "Audio volume is N"
    const auto space = text.rfind(' ');
    return space == std::string::npos ? -1 : std::atoi(text.c_str() + space + 1);
  }

 private:
  tvhost::SvdrpClient m_client;
  std::filesystem::path m_output;
  pid_t m_pid = -1;
  bool m_running = false;
};

bool Drawn(const Glass& glass, int x, int y) {
  return glass.Lit(127 - x, 63 - y);
}

int DrawnIn(const Glass& glass, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) count += Drawn(glass, x, y) ? 1 : 0;
  return count;
}

class VdrBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_lcd.Running());
    ASSERT_FALSE(testing_env::RegisterModule(ORVANE_MODULE).empty());
    ASSERT_FALSE(testing_env::RegisterModule(VARNEXX_MODULE).empty());
    m_port = FreePort();
    ASSERT_NE(m_port, 0);
  }
  std::string VdrAddress() const { return "127.0.0.1:" + std::to_string(m_port); }
  Glass Screen() const { return m_lcd.Read().glass; }

  server_test::LcdProcess m_lcd;
  int m_port = 0;
};

TEST_F(VdrBridgeTest, EventPutInShowsWithinARefreshAndVolumeUpRaisesTheVolume) {
  VdrProcess vdr(m_port);
  ASSERT_TRUE(vdr.Running()) << vdr.Output();
  std::ofstream(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "VarnexRemote.ini")
      << "[Keys]\r\n16=VolumeUp\r\n";
  tvhost_test::TvProcess tv({"--vdr", VdrAddress()});

  // No EPG yet: channel 1, no title, no bar.
  ASSERT_TRUE(WaitFor([&] {
    const Glass glass = Screen();
    return DrawnIn(glass, 56, 0, 99, 10) > 0 && DrawnIn(glass, 100, 0, 128, 12) > 0;
  })) << tv.Output();
  EXPECT_EQ(DrawnIn(Screen(), 0, 12, 128, 64), 0);

  // An event running for half an hour of its hour: 49 or 50 %, the bar's
  // ticks up to x = 62.
  const long long now = std::time(nullptr);
  const std::string pute = "PUTE\nC S19.2E-1-1101-28106 Test TV\nE 4711 " +
                           std::to_string(now - 1790) + " 3600 4E 1\nT Evening News\ne\nc\n.";
  ASSERT_EQ(vdr.Ask(pute), "EPG data processed");
  const auto put = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitFor(
      [&] {
        const Glass glass = Screen();
        return Drawn(glass, 0, 58) && Drawn(glass, 62, 60) && !Drawn(glass, 64, 60) &&
               DrawnIn(glass, 0, 12, 128, 57) > 0;
      },
      10s))
      << tv.Output();
  // One refresh (3 s), VDR asked at most a second late, and the transfer.
  EXPECT_LT(std::chrono::steady_clock::now() - put, 6s);

  // VolumeUp: VDR's volume goes up.
  ASSERT_EQ(vdr.Ask("VOLU 100"), "Audio volume is 100");
  m_lcd.Ctl("key 16");
  EXPECT_TRUE(WaitFor([&] { return vdr.Volume() > 100; }, 10s)) << tv.Output();

  tv.Signal(SIGTERM);
  EXPECT_EQ(tv.Wait(), 0) << tv.Output();
}

TEST_F(VdrBridgeTest, UnreachableVdrIsAnIdleTvUntilItAnswers) {
  tvhost_test::TvProcess tv({"--vdr", VdrAddress()});
  // Idle: the number 0 beside the clock, nothing else; said once.
  ASSERT_TRUE(WaitFor([&] { return DrawnIn(Screen(), 56, 0, 99, 10) > 0; })) << tv.Output();
  std::this_thread::sleep_for(3500ms);
  const std::string said = "cannot be reached";
  std::string output = tv.Output();
  const auto first = output.find(said);
  ASSERT_NE(first, std::string::npos) << output;
  EXPECT_EQ(output.find(said, first + 1), std::string::npos) << output;
  EXPECT_EQ(DrawnIn(Screen(), 0, 12, 128, 64), 0);

  // VDR comes up: the bridge connects again by itself.
  VdrProcess vdr(m_port);
  ASSERT_TRUE(vdr.Running()) << vdr.Output();
  EXPECT_TRUE(WaitFor([&] { return tv.Output().find("answers again") != std::string::npos; }))
      << tv.Output();
}

}  // namespace
