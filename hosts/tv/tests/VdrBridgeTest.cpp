// varnex-tv against a real VDR: VDR runs without a tuner, with the
// xineliboutput plug-in as its output device, a private configuration
// folder and a free SVDRP port; an EPG event put in with PUTE reaches the
// module's glass, and a remote key raises VDR's volume.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/tv/internal/SvdrpClient.h"
#include "hosts/tv/tests/TvProcess.h"
#include "server/tests/LcdProcess.h"
#include "testing/ChildProcess.h"
#include "testing/RegisteredModule.h"
#include "testing/TestEnv.h"

namespace {

using namespace std::chrono_literals;
using lcdmodule::Glass;

using server_test::Drawn;
using server_test::DrawnIn;
using tvhost_test::WaitFor;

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

// The pixels of the number beside the clock.
std::vector<bool> NumberBox(const Glass& glass) {
  std::vector<bool> pixels;
  for (int y = 0; y < 10; ++y) {
    for (int x = 56; x < 99; ++x) pixels.push_back(Drawn(glass, x, y));
  }
  return pixels;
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
    std::ofstream setup(config / "setup.conf");  // VDR wants the file, empty
    m_process = std::make_unique<testing_env::ChildProcess>(std::vector<std::string>{
        "vdr", "--config=" + config.string(), "--cachedir=" + (root / "cache").string(),
        "--video=" + (root / "video").string(), "--epgfile=-", "--port=" + std::to_string(port),
        "--no-kbd", "--log=1", "-P", "xineliboutput --local=none --remote=none"});
    m_running = m_process->Started() && WaitFor([&] { return m_client.Converse({}).has_value(); });
  }
  // VDR ends on SIGTERM, after saving nothing: its folders are the test's.
  ~VdrProcess() { m_process->End(SIGTERM, 10s); }
  VdrProcess(const VdrProcess&) = delete;
  VdrProcess& operator=(const VdrProcess&) = delete;

  bool Running() const { return m_running; }
  std::string Output() const { return m_process->Output(); }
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
  std::unique_ptr<testing_env::ChildProcess> m_process;
  bool m_running = false;
};

class VdrBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_lcd.Running());
    ASSERT_FALSE(testing_env::RegisterModule(ORVANE_PATH).empty());
    ASSERT_FALSE(testing_env::RegisterModule(VARNEXX_PATH).empty());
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
  std::ofstream(testing_env::SettingsFile("VarnexRemote.ini")) << "[Keys]\r\n16=VolumeUp\r\n";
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

  // VDR comes up: the bridge connects again by itself, and its channel
  // replaces the idle TV's number within 5 s.
  const std::vector<bool> idleNumber = NumberBox(Screen());
  VdrProcess vdr(m_port);
  ASSERT_TRUE(vdr.Running()) << vdr.Output();
  EXPECT_TRUE(WaitFor([&] { return NumberBox(Screen()) != idleNumber; }, 5s)) << tv.Output();
  EXPECT_TRUE(WaitFor([&] { return tv.Output().find("answers again") != std::string::npos; }))
      << tv.Output();
}

}  // namespace
