// varnex-tv beside a VDR that does not keep up: a peer that accepts and
// never writes, and one that greets and then answers every line only after
// 1.5 s. The plug-in's refreshes keep their pace, the program ends at once
// when asked, and keys pressed while VDR is slow reach it merged and never
// late.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/tv/tests/StandInVdr.h"
#include "hosts/tv/tests/TvProcess.h"
#include "server/tests/LcdProcess.h"
#include "testing/RegisteredModule.h"
#include "testing/TestEnv.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using server_test::DrawnIn;
using tvhost_test::WaitFor;

// The times at which the plug-in handed a picture to the display server.
std::vector<Clock::time_point> Frames(const std::filesystem::path& log) {
  std::vector<Clock::time_point> frames;
  std::ifstream in(log);
  long long ms = 0;
  while (in >> ms) frames.emplace_back(std::chrono::milliseconds(ms));
  return frames;
}

class SlowVdrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_lcd.Running());
    ASSERT_FALSE(testing_env::RegisterModule(ORVANE_PATH).empty());
    ASSERT_FALSE(testing_env::RegisterModule(VARNEXX_PATH).empty());
    std::ofstream(testing_env::SettingsFile("VarnexRemote.ini"))
        << "[Keys]\r\n16=VolumeUp\r\n17=Up\r\n";
    m_frameLog = testing_env::Root() / "frames.log";
    ::setenv("VARNEX_TELVANE_FRAME_LOG", m_frameLog.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("VARNEX_TELVANE_FRAME_LOG"); }

  server_test::LcdProcess m_lcd;
  std::filesystem::path m_frameLog;
};

TEST_F(SlowVdrTest, SilentVdrHoldsUpNeitherRefreshesNorTheEnd) {
  tvhost_test::StandInVdr vdr(std::nullopt);
  ASSERT_NE(vdr.Port(), 0);
  tvhost_test::TvProcess tv({"--vdr", vdr.Address()});

  // Three pictures at the plug-in's pace of 3 s (the module sees only the
  // first: the idle TV's picture does not change).
  ASSERT_TRUE(WaitFor([&] { return Frames(m_frameLog).size() >= 3; }, 15s)) << tv.Output();
  const auto frames = Frames(m_frameLog);
  for (std::size_t i = 1; i < frames.size(); ++i) {
    EXPECT_LT(frames[i] - frames[i - 1], 4s) << "between pictures " << i - 1 << " and " << i;
  }
  EXPECT_GT(DrawnIn(m_lcd.Read().glass, 56, 0, 99, 10), 0) << "the idle TV's number";

  // Keys for the silent VDR do not delay the end either.
  for (int i = 0; i < 5; ++i) m_lcd.Ctl(i % 2 == 0 ? "key 16" : "key 17");
  const auto asked = Clock::now();
  tv.Signal(SIGTERM);
  EXPECT_EQ(tv.Wait(3s), 0) << tv.Output();
  EXPECT_LT(Clock::now() - asked, 3s);
}

TEST_F(SlowVdrTest, KeysPressedWhileVdrIsSlowArriveMergedAndNeverLate) {
  tvhost_test::StandInVdr vdr(1500ms);
  ASSERT_NE(vdr.Port(), 0);
  tvhost_test::TvProcess tv({"--vdr", vdr.Address()});
  // The plug-in's display control listens to the remote.
  ASSERT_TRUE(WaitFor([&] { return m_lcd.Read().fields["rc5"] == "on"; })) << tv.Output();

  // Ten presses of VolumeUp within a second, each from the moment it is
  // handed to the module until the module has it.
  struct Press {
    Clock::time_point begun;
    Clock::time_point done;
  };
  std::vector<Press> presses;
  const auto start = Clock::now();
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_until(start + i * 100ms);
    const auto begun = Clock::now();
    m_lcd.Ctl("key 16");
    presses.push_back({begun, Clock::now()});
  }
  // No key may be sent later than 2 s after the last press: what arrives
  // in the next 3 s is all there is.
  std::this_thread::sleep_until(presses.back().done + 3s);

  const auto keys = vdr.Received("HITK");
  ASSERT_GE(keys.size(), 1U) << tv.Output();
  EXPECT_LE(keys.size(), 3U) << "the presses were not merged";
  // A key stands for the presses since the one before it: none of them may
  // have waited more than 2 s (the way from the module to the program adds
  // a little, more on a loaded machine).
  std::size_t first = 0;  // the earliest press the key may stand for
  for (const auto& key : keys) {
    EXPECT_EQ(key.text, "HITK Volume+");
    ASSERT_LT(first, presses.size()) << "a key without a press";
    EXPECT_LE(key.at - presses[first].done, 2500ms) << "a key sent too late";
    while (first < presses.size() && presses[first].begun <= key.at) ++first;
  }
  tv.Signal(SIGTERM);
  EXPECT_EQ(tv.Wait(3s), 0) << tv.Output();
}

}  // namespace
