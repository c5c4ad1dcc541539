// Remote keys while the clock ticks: the server raises each key on its
// reading thread, which calls the arbitration control through Halvent's
// wrapper while the window's thread refreshes its fields once a second.
// Every key must reach the key map, and (under the thread sanitizer)
// Halvent must end cleanly, without a report.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "apps/halvent/tests/HalventProcess.h"
#include "arbiter/tests/LaunchLog.h"
#include "server/tests/LcdProcess.h"
#include "testing/RegisteredModule.h"
#include "testing/TestEnv.h"
#include "testing/WaitUntil.h"

namespace {

using namespace std::chrono_literals;

// Whether the time's digits are on the glass.
bool ClockShown(const server_test::LcdProcess& lcd) {
  return server_test::DrawnIn(lcd.Read().glass, 64, 9, 128, 32) > 0;
}

TEST(HalventKeys, EveryKeyReachesTheKeyMapWhileTheClockTicks) {
  server_test::LcdProcess lcd;
  ASSERT_TRUE(lcd.Running());
  ASSERT_FALSE(testing_env::RegisterModule(ORVANE_PATH).empty());
  ASSERT_FALSE(testing_env::RegisterModule(VARNEXX_SCALED_PATH).empty());
  setenv("VARNEX_TEST_TIME_DIVISOR", "10", 1);
  const auto probe = testing_env::Root() / "apps" / "Recorder";
  arbiter_test::InstallProbe(probe);
  std::ofstream(testing_env::SettingsFile("VarnexRemote.ini")) << "[Keys]\r\n55=Record\r\n";
  std::ofstream(testing_env::SettingsFile("Varnex.ini"))
      << "[Global]\r\nRecord=" << probe.string() << "\r\n";

  halvent_test::HalventProcess halvent;
  ASSERT_TRUE(testing_env::WaitUntil([&] { return ClockShown(lcd); }, 60s, 50ms))
      << halvent.Output();

  // Keys spread over four clock ticks.
  constexpr std::size_t kKeys = 24;
  for (std::size_t i = 0; i < kKeys; ++i) {
    lcd.Ctl("key 55");
    std::this_thread::sleep_for(170ms);
  }
  EXPECT_EQ(arbiter_test::AwaitLaunches(kKeys, 30s).size(), kKeys);

  halvent.Signal(SIGINT);
  EXPECT_EQ(halvent.Wait(60s), 0) << halvent.Output();
  EXPECT_EQ(halvent.Output().find("ThreadSanitizer"), std::string::npos) << halvent.Output();
}

}  // namespace
