// Halvent as a person runs it: the real program with the registered display
// controls, in front of a virtual display module. What it means to show is
// read back from the module's glass.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "apps/halvent/DriveSlots.h"
#include "apps/halvent/tests/HalventProcess.h"
#include "arbiter/tests/HoldClient.h"
#include "arbiter/tests/LaunchLog.h"
#include "devices/lcdmodule/LcdModule.h"
#include "platform/file/SharedFile.h"
#include "platform/user/User.h"
#include "server/tests/LcdProcess.h"
#include "testing/ChildProcess.h"
#include "testing/FileText.h"
#include "testing/RegisteredModule.h"
#include "testing/TestEnv.h"
#include "testing/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using halvent_test::HalventProcess;
using lcdmodule::Glass;
using server_test::Drawn;
using server_test::DrawnIn;
using server_test::LcdProcess;

using testing_env::ReadFileText;
using testing_env::WaitUntil;

int Ctl(const std::string& args) {
  return testing_env::RunProgram(VARNEX_CTL_PATH, args).status;
}

std::filesystem::path ConfigHome() {
  return std::getenv("XDG_CONFIG_HOME");
}

// A pixel of the picture Halvent drew: the server turns pictures by 180°.
// Whether the glass was fully lit at some moment after the first `skip`
// reports: the module's report log replayed, since a frame that lasts only
// until the next tick can slip between two looks at the glass.
bool GlassFullyLitAfter(const LcdProcess& lcd, std::size_t skip) {
  lcdmodule::LcdModule module;
  const std::vector<server_test::Report> reports = lcd.Reports();
  for (std::size_t i = 0; i < reports.size(); ++i) {
    module.Feed(reports[i]);
    if (i >= skip && module.VisibleGlass().LitCount() == std::size_t{128} * 64) return true;
  }
  return false;
}

bool LoadBarDrawn(const Glass& glass) {
  for (int x = 0; x < 128; ++x) {
    if (!Drawn(glass, x, 26) || !Drawn(glass, x, 31)) return false;
  }
  return true;
}

// A clock frame is on the glass: the time's digits right of the title tab.
bool ClockShown(const Glass& glass) {
  return DrawnIn(glass, 64, 9, 128, 32) > 0;
}

// The processor's load: its text and bar left of the time.
bool LoadShown(const Glass& glass) {
  return DrawnIn(glass, 0, 9, 64, 32) > 0;
}

// The glass as it stood just before the load first came onto it, from the
// module's report log replayed: what the frames before the load showed,
// however late the test looked (a busy machine can look only after the
// next tick).
Glass BeforeTheLoad(const LcdProcess& lcd) {
  lcdmodule::LcdModule module;
  Glass last;
  for (const server_test::Report& report : lcd.Reports()) {
    module.Feed(report);
    const Glass now = module.VisibleGlass();
    if (LoadShown(now)) break;
    last = now;
  }
  return last;
}

HWND HalventWindow() {
  return user::FindWindowA("#32770", "Halvent");
}

class HalventTest : public ::testing::Test {
 protected:
  explicit HalventTest(const std::vector<std::string>& lcdOptions = {}) : m_lcd(lcdOptions) {}

  void SetUp() override {
    ASSERT_TRUE(m_lcd.Running());
    ASSERT_FALSE(testing_env::RegisterModule(ORVANE_PATH).empty());
    ASSERT_FALSE(testing_env::RegisterModule(VARNEXX_SCALED_PATH).empty());
    // The arbitration control's pauses, a tenth as long.
    setenv("VARNEX_TEST_TIME_DIVISOR", "10", 1);
  }

  // Waits for a settled glass that `accept` takes.
  bool WaitForGlass(const std::function<bool(const Glass&)>& accept, Glass* seen = nullptr,
                    std::chrono::milliseconds timeout = 20s) const {
    Glass last;
    const bool found = WaitUntil(
        [&] {
          last = m_lcd.Settled();
          return accept(last);
        },
        timeout);
    if (seen != nullptr) *seen = last;
    return found;
  }

  // The program ended through its end sequence: the display blank and off.
  void ExpectBlankAndOff() const {
    const auto state = m_lcd.Read();
    EXPECT_EQ(state.glass.LitCount(), 0u) << state.glass.ToText();
    EXPECT_EQ(state.fields.at("lcd"), "off");
  }

  LcdProcess m_lcd;
};

TEST_F(HalventTest, FirstFrameHasTimeSlotsAndLegendThenTheLoadFollows) {
  const auto started = Clock::now();
  HalventProcess halvent;
  Glass seen;
  ASSERT_TRUE(WaitForGlass(ClockShown, &seen)) << halvent.Output() << seen.ToText();
  const auto firstAfter = Clock::now() - started;

  // Before any load, a whole frame: the title tab, the time, the slots and
  // the legend (a first frame that brought the load along would leave the
  // glass half drawn at that moment).
  const Glass first = BeforeTheLoad(m_lcd);
  EXPECT_GT(DrawnIn(first, 0, 0, 20, 9), 0) << first.ToText();
  EXPECT_TRUE(ClockShown(first)) << first.ToText();
  // A slot with its circle for each volume this machine has (at most four),
  // then the legend in the slot after the last.
  const auto slots = halvent::PlanDriveSlots(halvent::SystemDriveQuery()).slots;
  ASSERT_GE(slots.size(), 1u);
  for (const auto& slot : slots) {
    EXPECT_TRUE(Drawn(first, slot.right - 16, 34)) << slot.label << "\n" << first.ToText();
    EXPECT_GT(DrawnIn(first, slot.right - 27, 55, slot.right, 64), 0) << slot.label;
  }
  if (slots.size() < 4) {
    const int legend = static_cast<int>(slots.size()) * 32 + 4;
    EXPECT_GT(DrawnIn(first, legend, 38, 128, 49), 0) << first.ToText();  // "used"
    EXPECT_GT(DrawnIn(first, legend, 55, 128, 64), 0) << first.ToText();  // "free"
    EXPECT_FALSE(Drawn(first, legend + 16, 34));                          // no circle
  }

  // A later frame shows the load between the two.
  Glass later;
  EXPECT_TRUE(WaitForGlass(LoadBarDrawn, &later, 10s)) << later.ToText();
  EXPECT_GT(DrawnIn(later, 0, 14, 128, 25), 0);  // "CPU Usage n%"

  // Ctrl-C ends it through its end sequence.
  halvent.Signal(SIGINT);
  EXPECT_EQ(halvent.Wait(), 0) << halvent.Output();
  ExpectBlankAndOff();
  EXPECT_EQ(HalventWindow(), nullptr);
  RecordProperty(
      "first_frame_ms",
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(firstAfter).count()));
}

TEST_F(HalventTest, SleepDarkensTheDisplayAndStopsTheClockWakingLightsIt) {
  HalventProcess halvent;
  ASSERT_TRUE(WaitForGlass(ClockShown)) << halvent.Output();

  ASSERT_EQ(Ctl("power suspend"), 0);
  Glass asleep;
  EXPECT_TRUE(WaitForGlass([](const Glass& g) { return g.LitCount() == 0; }, &asleep, 5s))
      << asleep.ToText();
  // No clock frame while asleep, though the seconds go on.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(m_lcd.Read().glass.LitCount(), 0u);
  EXPECT_EQ(m_lcd.Read().fields.at("lcd"), "on");

  const std::size_t beforeResume = m_lcd.Reports().size();
  ASSERT_EQ(Ctl("power resume"), 0);
  // Every pixel lit until the next tick draws the clock again.
  EXPECT_TRUE(WaitUntil([&] { return GlassFullyLitAfter(m_lcd, beforeResume); }, 5s));
  Glass awake;
  EXPECT_TRUE(WaitForGlass(
      [](const Glass& g) { return ClockShown(g) && g.LitCount() < std::size_t{128} * 64; }, &awake,
      5s))
      << awake.ToText();

  EXPECT_EQ(Ctl("click Halvent 1005"), 0);  // Close Application
  EXPECT_EQ(halvent.Wait(), 0) << halvent.Output();
  ExpectBlankAndOff();
}

TEST_F(HalventTest, SecondStartTogglesTheWindowWhichHidesItselfAfterTenSeconds) {
  const auto started = Clock::now();
  HalventProcess halvent;
  ASSERT_TRUE(WaitUntil([] { return HalventWindow() != nullptr; })) << halvent.Output();
  ASSERT_TRUE(WaitUntil([] { return user::IsWindowVisible(HalventWindow()) != FALSE; }));

  // A second start hides the running one's window and ends; a third shows it.
  for (const bool visibleAfter : {false, true}) {
    HalventProcess second;
    EXPECT_EQ(second.Wait(), 0) << second.Output();
    EXPECT_EQ(user::IsWindowVisible(HalventWindow()) != FALSE, visibleAfter);
  }
  EXPECT_FALSE(halvent.Exited());

  // The hide timer, ten seconds after the start, once.
  EXPECT_TRUE(WaitUntil([] { return user::IsWindowVisible(HalventWindow()) == FALSE; }, 15s));
  EXPECT_GE(Clock::now() - started, 9500ms);
  // A double click on the notification icon brings it back; a single click
  // does nothing.
  EXPECT_EQ(Ctl("tray Halvent click"), 0);
  EXPECT_FALSE(user::IsWindowVisible(HalventWindow()));
  EXPECT_EQ(Ctl("tray Halvent dblclick"), 0);
  EXPECT_TRUE(user::IsWindowVisible(HalventWindow()));

  // SIGTERM ends it like Ctrl-C.
  halvent.Signal(SIGTERM);
  EXPECT_EQ(halvent.Wait(), 0) << halvent.Output();
  ExpectBlankAndOff();
}

TEST_F(HalventTest, AnotherProgramTakingTheDisplayEndsHalventWhichStartsTheDefaultApplication) {
  const auto probe = testing_env::Root() / "apps" / "Player";
  arbiter_test::InstallProbe(probe);
  std::ofstream(testing_env::SettingsFile("Varnex.ini"))
      << "[General]\r\nDefaultApp=" << probe.string() << "\r\n";
  HalventProcess halvent;
  ASSERT_TRUE(WaitForGlass(ClockShown)) << halvent.Output();

  arbiter_test::HoldClient holder("HoldA", "Client A", "/opt/a");
  ASSERT_TRUE(holder.Said("owner")) << holder.Output() << halvent.Output();
  EXPECT_EQ(halvent.Wait(), 0) << halvent.Output();
  ExpectBlankAndOff();
  const auto launches = arbiter_test::AwaitLaunches(1);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].program, probe.string());
}

TEST_F(HalventTest, DefaultApplicationButtonRecordsHalventWhichThenStartsNothingAtItsEnd) {
  HalventProcess halvent;
  ASSERT_TRUE(WaitForGlass(ClockShown)) << halvent.Output();
  EXPECT_EQ(Ctl("click Halvent 1004"), 0);  // Set as default application
  EXPECT_NE(ReadFileText(testing_env::SettingsFile("Varnex.ini"))
                .find("DefaultApp=" +
                      std::filesystem::canonical(halvent_test::HalventProgram()).string()),
            std::string::npos)
      << ReadFileText(testing_env::SettingsFile("Varnex.ini"));

  arbiter_test::HoldClient holder("HoldB", "Client B", "/opt/b");
  ASSERT_TRUE(holder.Said("owner")) << holder.Output();
  EXPECT_EQ(halvent.Wait(), 0) << halvent.Output();
  ExpectBlankAndOff();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(HalventWindow(), nullptr);  // not started again
}

TEST_F(HalventTest, StartWithWindowsWritesAndRemovesTheAutostartEntry) {
  const auto autostart = ConfigHome() / "autostart";
  std::filesystem::create_directories(autostart);
  std::ofstream(autostart / "Halvent.desktop") << "[Desktop Entry]\nExec=/old/Halvent\n";
  std::ofstream(autostart / "Zenquil.desktop") << "[Desktop Entry]\nExec=/old/Zenquil\n";
  {
    HalventProcess halvent;
    ASSERT_TRUE(WaitForGlass(ClockShown)) << halvent.Output();
    EXPECT_EQ(Ctl("click Halvent 1008"), 0);  // ticked
    const std::string entry = ReadFileText(autostart / "Varnex.desktop");
    EXPECT_NE(
        entry.find("\nExec=" + std::filesystem::canonical(halvent_test::HalventProgram()).string() +
                   "\n"),
        std::string::npos)
        << entry;
    EXPECT_FALSE(std::filesystem::exists(autostart / "Halvent.desktop"));
    EXPECT_FALSE(std::filesystem::exists(autostart / "Zenquil.desktop"));

    // Unticked with the entry gone behind its back: the message box.
    std::filesystem::remove(autostart / "Varnex.desktop");
    EXPECT_EQ(Ctl("click Halvent 1008"), 0);
    EXPECT_EQ(Ctl("click Halvent 1005"), 0);
    EXPECT_EQ(halvent.Wait(), 0);
    EXPECT_NE(halvent.Output().find("Can't remove autostart key in registry!"), std::string::npos)
        << halvent.Output();
  }
  {
    // With the entry there, the box starts ticked: one click unticks it and
    // removes the entry.
    std::ofstream(autostart / "Varnex.desktop") << "[Desktop Entry]\nExec=/opt/Halvent\n";
    HalventProcess halvent;
    ASSERT_TRUE(WaitForGlass(ClockShown)) << halvent.Output();
    EXPECT_EQ(Ctl("click Halvent 1008"), 0);
    EXPECT_FALSE(std::filesystem::exists(autostart / "Varnex.desktop"));
    EXPECT_EQ(Ctl("click Halvent 1005"), 0);
    EXPECT_EQ(halvent.Wait(), 0);
    EXPECT_EQ(halvent.Output().find("autostart"), std::string::npos) << halvent.Output();
  }
}

TEST_F(HalventTest, RefusedDisplayClosesHalventThroughItsEndSequence) {
  // Another program holds the display and its window cannot be found.
  file::SharedFile holder;
  ASSERT_EQ(
      holder.Open(testing_env::SettingsFile("Varnex.lck").c_str(), file::Access::kExclusiveWriter),
      ERROR_SUCCESS);
  const std::string record("Nobody\tHome\tghost\0", 17);
  ASSERT_EQ(holder.Write(record.data(), static_cast<DWORD>(record.size())), ERROR_SUCCESS);

  HalventProcess halvent;
  EXPECT_EQ(halvent.Wait(), 0) << halvent.Output();
  EXPECT_EQ(HalventWindow(), nullptr);
  // It blanked and switched off on its way out all the same.
  ExpectBlankAndOff();
  EXPECT_EQ(ReadFileText(testing_env::SettingsFile("Varnex.lck")), record);
}

TEST_F(HalventTest, RemoteKeyStartsTheProgramBoundToItsName) {
  const auto probe = testing_env::Root() / "apps" / "Recorder";
  arbiter_test::InstallProbe(probe);
  std::ofstream(testing_env::SettingsFile("VarnexRemote.ini"))
      << "[Keys]\r\n55=Record\r\n54=Stop\r\n";
  std::ofstream(testing_env::SettingsFile("Varnex.ini"))
      << "[Global]\r\nRecord=" << probe.string() << "\r\n";
  HalventProcess halvent;
  ASSERT_TRUE(WaitForGlass(ClockShown)) << halvent.Output();

  m_lcd.Ctl("key 54");  // a name without a program: nothing starts
  m_lcd.Ctl("key 55");
  const auto launches = arbiter_test::AwaitLaunches(1);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].program, probe.string());

  EXPECT_EQ(Ctl("click Halvent 1005"), 0);
  EXPECT_EQ(halvent.Wait(), 0) << halvent.Output();
}

TEST_F(HalventTest, HelpAndWrongUsage) {
  const std::string program = halvent_test::HalventProgram();
  const auto help = testing_env::RunProgram({program, "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: Halvent"), std::string::npos);
  EXPECT_NE(help.output.find("varnex-ctl power"), std::string::npos);
  EXPECT_EQ(testing_env::RunProgram({program, "--frobnicate"}).status, 2);
  EXPECT_EQ(m_lcd.Read().fields.at("handles"), "0");  // neither touched the display
}

// The module at the real chip's pace: 125 reports a second, a full frame in
// 1.7 s. Halvent gives the lock back before its server's own end (a
// clearing frame, switching off) has gone out; the next client waits for the
// module, and its picture ends up on the glass with the display on.
class HalventAtTheChipsRateTest : public HalventTest {
 protected:
  HalventAtTheChipsRateTest() : HalventTest({"--rate", "125"}) {}
  void SetUp() override {
    HalventTest::SetUp();
    // The arbitration control's own pauses: Halvent's end takes seconds here.
    unsetenv("VARNEX_TEST_TIME_DIVISOR");
  }
};

TEST_F(HalventAtTheChipsRateTest, TheNextClientsPictureEndsOnTheGlassWithTheDisplayOn) {
  HalventProcess halvent;
  ASSERT_TRUE(WaitForGlass(ClockShown)) << halvent.Output();

  // The next client shows a bar of 20 x 2 pixels at (50, 30).
  const auto picture = testing_env::Root() / "bar.pbm";
  Glass bar;
  {
    std::ofstream out(picture);
    out << "P1\n128 64\n";
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 128; ++x) {
        const bool black = x >= 50 && x < 70 && y >= 30 && y < 32;
        out << (black ? '1' : '0');
        if (black) bar.Set(127 - x, 63 - y, true);
      }
      out << '\n';
    }
  }
  HalventProcess show((testing_env::BinDir() / "orvane-show").string(), {picture.string()});
  EXPECT_EQ(halvent.Wait(30s), 0) << halvent.Output();
  Glass seen;
  EXPECT_TRUE(WaitForGlass([&bar](const Glass& glass) { return glass == bar; }, &seen))
      << seen.ToText() << show.Output();
  EXPECT_EQ(m_lcd.Read().fields.at("lcd"), "on");

  show.Signal(SIGINT);
  EXPECT_EQ(show.Wait(), 0) << show.Output();
  ExpectBlankAndOff();
}

}  // namespace
