// Quorbit as a person runs it: the real program with the registered display
// server, in front of a virtual display module, driven through varnex-ctl.
// What it shows is compared with the page drawn here from the same folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "apps/quorbit/FileBrowser.h"
#include "apps/quorbit/LockTakeover.h"
#include "apps/quorbit/PickerScreen.h"
#include "apps/quorbit/QuorbitResources.h"
#include "apps/quorbit/tests/BrowserTree.h"
#include "apps/quorbit/tests/QuorbitProcess.h"
#include "arbiter/tests/HoldClient.h"
#include "arbiter/tests/LaunchLog.h"
#include "clientkit/CanvasSurface.h"
#include "platform/file/SharedFile.h"
#include "platform/gdi/Gdi.h"
#include "platform/shell/Shell.h"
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
using lcdmodule::Glass;
using quorbit_test::QuorbitProcess;
using server_test::LcdProcess;

// varnex-ctl with `args`, run to its end: its exit status.
int Ctl(std::vector<std::string> args) {
  args.insert(args.begin(), (testing_env::BinDir() / "varnex-ctl").string());
  return testing_env::RunProgram(args).status;
}

HINSTANCE TestModule() {
  return shell::ModuleFromAddress(reinterpret_cast<const void*>(&TestModule));
}

// The glass that Quorbit's page of `dir` shows: drawn here on the same
// background with the same rows, turned as the server turns pictures. The
// page moves from where the previous one began (`top`).
Glass ExpectedPage(const std::filesystem::path& dir, int selected, int maxRows = 4, int top = 0) {
  quorbit::FileBrowser browser;
  browser.startDir = dir.string();
  browser.maxRows = maxRows;
  browser.topIndex = top;
  browser.LoadDirectory();
  browser.selIndex = selected;
  browser.ClampSelection();
  browser.PageToSelection();
  clientkit::CanvasSurface canvas(quorbit::IDB_BACKGROUND, TestModule());
  quorbit::DrawPage(canvas.Dc(), browser, TestModule());
  const gdi::Bitmap& pixels = *gdi::BitmapOf(canvas.Background());
  std::vector<std::pair<int, int>> black;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 128; ++x) {
      if (pixels.IsBlack(x, y)) black.emplace_back(x, y);
    }
  }
  return server_test::TurnedGlass(black);
}

// How often the display's modes were switched off: once when the server
// goes, once more for each SwitchOff.
int ModesSwitchedOff(const LcdProcess& lcd) {
  const server_test::Report lcdModeOff{0x04, 0, 0, 0, 0, 0, 0, 0};
  int count = 0;
  for (const auto& report : lcd.Reports()) count += report == lcdModeOff ? 1 : 0;
  return count;
}

HWND QuorbitWindow() {
  return user::FindWindowA("#32770", "Quorbit");
}

class QuorbitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_lcd.Running());
    ASSERT_FALSE(testing_env::RegisterModule(ORVANE_MODULE).empty());
    ASSERT_FALSE(testing_env::RegisterModule(VARNEXX_MODULE).empty());
  }

  // Waits until the glass settles on `expected`.
  ::testing::AssertionResult Shows(const Glass& expected) const {
    Glass last;
    if (testing_env::WaitUntil([&] { return (last = m_lcd.Settled()) == expected; })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the glass shows\n"
                                         << last.ToText() << "instead of\n"
                                         << expected.ToText();
  }

  quorbit_test::BrowserTree m_tree;
  LcdProcess m_lcd;
};

TEST_F(QuorbitTest, PagesFollowTheButtonsAndTheFields) {
  // Music: .hidden empty/ Jazz/ link/ readme.txt Rock/ song.mp3
  const auto music = m_tree.Music();
  QuorbitProcess quorbit({music.string()});
  ASSERT_TRUE(Shows(ExpectedPage(music, 0))) << quorbit.Output();

  ASSERT_EQ(Ctl({"click", "Quorbit", "1006"}), 0);  // Down
  ASSERT_EQ(Ctl({"click", "Quorbit", "1006"}), 0);
  EXPECT_TRUE(Shows(ExpectedPage(music, 2)));       // Jazz
  ASSERT_EQ(Ctl({"click", "Quorbit", "1002"}), 0);  // Up
  EXPECT_TRUE(Shows(ExpectedPage(music, 1)));
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Ctl({"click", "Quorbit", "1006"}), 0);
  EXPECT_TRUE(Shows(ExpectedPage(music, 5)));  // Rock, on the second page

  ASSERT_EQ(Ctl({"click", "Quorbit", "1005"}), 0);  // Right: into Rock
  EXPECT_TRUE(Shows(ExpectedPage(music / "Rock", 0)));
  ASSERT_EQ(Ctl({"click", "Quorbit", "1003"}), 0);  // Left: back, Rock selected
  EXPECT_TRUE(Shows(ExpectedPage(music, 5)));

  // Max rows from outside: six rows a page, still from entry 4 on.
  ASSERT_EQ(Ctl({"text", "Quorbit", "1008", "6"}), 0);
  EXPECT_TRUE(Shows(ExpectedPage(music, 5, 6, 4)));
  // A refused value keeps the last one, with the field's message.
  ASSERT_EQ(Ctl({"text", "Quorbit", "1008", "9"}), 0);
  EXPECT_TRUE(Shows(ExpectedPage(music, 5, 6, 4)));
  EXPECT_NE(quorbit.Output().find("Enter an integer between 2 and 8."), std::string::npos)
      << quorbit.Output();
  // Start Dir from outside: the folder shown, selection at its top.
  ASSERT_EQ(Ctl({"text", "Quorbit", "1007", (music / "Rock").string()}), 0);
  EXPECT_TRUE(Shows(ExpectedPage(music / "Rock", 0, 6)));

  // Closing hands the display over: the blank picture.
  ASSERT_EQ(Ctl({"close", "", "Quorbit"}), 0);
  EXPECT_EQ(quorbit.Wait(), 0) << quorbit.Output();
  EXPECT_EQ(m_lcd.Read().glass.LitCount(), 0u);
}

TEST_F(QuorbitTest, ASecondStartEndsAtOnceWithoutTouchingTheLockFile) {
  QuorbitProcess first({m_tree.Music().string()});
  ASSERT_TRUE(Shows(ExpectedPage(m_tree.Music(), 0))) << first.Output();
  const auto lock = testing_env::SettingsFile("Varnex.lck");
  EXPECT_EQ(testing_env::ReadFileText(lock), std::string(quorbit::kLockRecord) + '\0');
  struct stat before {};
  ASSERT_EQ(::stat(lock.c_str(), &before), 0);

  QuorbitProcess second({"/"});
  EXPECT_EQ(second.Wait(5s), 0) << second.Output();
  struct stat after {};
  ASSERT_EQ(::stat(lock.c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_TRUE(Shows(ExpectedPage(m_tree.Music(), 0)));
  EXPECT_FALSE(first.Exited());

  ASSERT_EQ(Ctl({"close", "", "quorbit"}), 0);  // the caption without regard to case
  EXPECT_EQ(first.Wait(), 0);
}

TEST_F(QuorbitTest, AHolderThatDoesNotLetGoMakesItGiveUpWithoutAWindow) {
  file::SharedFile holder;
  ASSERT_EQ(
      holder.Open(testing_env::SettingsFile("Varnex.lck").c_str(), file::Access::kExclusiveWriter),
      ERROR_SUCCESS);
  const std::string record("Nobody\tHome\tghost\0", 17);
  ASSERT_EQ(holder.Write(record.data(), static_cast<DWORD>(record.size())), ERROR_SUCCESS);

  const auto started = Clock::now();
  QuorbitProcess quorbit({m_tree.Music().string()});
  bool windowSeen = false;
  testing_env::WaitUntil(
      [&] {
        windowSeen = windowSeen || QuorbitWindow() != nullptr;
        return quorbit.Exited();
      },
      30s);
  const auto took = Clock::now() - started;
  EXPECT_EQ(quorbit.Wait(0s), 1) << quorbit.Output();
  EXPECT_FALSE(windowSeen);
  EXPECT_GE(took, 10s);
  EXPECT_LT(took, 20s);
  EXPECT_EQ(testing_env::ReadFileText(testing_env::SettingsFile("Varnex.lck")), record);
  EXPECT_EQ(m_lcd.Read().glass.LitCount(), 0u);  // nothing was shown
}

TEST_F(QuorbitTest, AnotherProgramTakingTheDisplayStartsTheDefaultApplication) {
  const auto probe = testing_env::Root() / "apps" / "Clock";
  arbiter_test::InstallProbe(probe);
  arbiter_test::ForgetLaunches();
  std::ofstream(testing_env::SettingsFile("Varnex.ini"))
      << "[General]\r\nDefaultApp=" << probe.string() << "\r\n";
  QuorbitProcess quorbit({m_tree.Music().string()});
  ASSERT_TRUE(Shows(ExpectedPage(m_tree.Music(), 0))) << quorbit.Output();

  arbiter_test::HoldClient holder("HoldA", "Client A", "/opt/a");
  ASSERT_TRUE(holder.Said("owner")) << holder.Output() << quorbit.Output();
  EXPECT_EQ(quorbit.Wait(), 0) << quorbit.Output();
  EXPECT_EQ(m_lcd.Read().glass.LitCount(), 0u);
  const auto launches = arbiter_test::AwaitLaunches(1);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].program, probe.string());
  EXPECT_EQ(launches[0].folder, probe.parent_path().string());
  EXPECT_EQ(ModesSwitchedOff(m_lcd), 1);  // not switched off, only let go
}

// Ctrl-C and SIGTERM end it as closing its window does: the display handed
// over (the blank picture, the default application started) and the lock
// file free for the next holder.
TEST_F(QuorbitTest, CtrlCAndSigtermCloseItThroughTheHandOver) {
  const auto probe = testing_env::Root() / "apps" / "Clock";
  arbiter_test::InstallProbe(probe);
  std::ofstream(testing_env::SettingsFile("Varnex.ini"))
      << "[General]\r\nDefaultApp=" << probe.string() << "\r\n";
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
    arbiter_test::ForgetLaunches();
    QuorbitProcess quorbit({m_tree.Music().string()});
    ASSERT_TRUE(Shows(ExpectedPage(m_tree.Music(), 0))) << quorbit.Output();
    quorbit.Signal(signal);
    EXPECT_EQ(quorbit.Wait(), 0) << quorbit.Output();
    EXPECT_EQ(m_lcd.Read().glass.LitCount(), 0u);
    const auto launches = arbiter_test::AwaitLaunches(1);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, probe.string());
    file::SharedFile next;
    EXPECT_EQ(
        next.Open(testing_env::SettingsFile("Varnex.lck").c_str(), file::Access::kExclusiveWriter),
        ERROR_SUCCESS);
  }
}

TEST_F(QuorbitTest, AsTheDefaultApplicationItSwitchesTheDisplayOffWhenTakenOver) {
  std::ofstream(testing_env::SettingsFile("Varnex.ini"))
      << "[General]\r\nDefaultApp=" << std::filesystem::canonical(quorbit_test::QuorbitProgram())
      << "\r\n";
  QuorbitProcess quorbit({m_tree.Music().string()});
  ASSERT_TRUE(Shows(ExpectedPage(m_tree.Music(), 0))) << quorbit.Output();

  arbiter_test::HoldClient holder("HoldB", "Client B", "/opt/b");
  ASSERT_TRUE(holder.Said("owner")) << holder.Output() << quorbit.Output();
  EXPECT_EQ(quorbit.Wait(), 0) << quorbit.Output();
  EXPECT_EQ(m_lcd.Read().glass.LitCount(), 0u);
  EXPECT_EQ(ModesSwitchedOff(m_lcd), 2);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(QuorbitWindow(), nullptr);  // not started again
}

TEST_F(QuorbitTest, OkOnAFileStartsTheOpenerAndEndsWithoutHandingOver) {
  // A recording stand-in for the desktop's opener, first on PATH.
  const auto bin = testing_env::MakeDir("bin");
  const auto opened = testing_env::Root() / "opened.txt";
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << opened.string()
                                  << "'\n";
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
  const auto probe = testing_env::Root() / "apps" / "Clock";
  arbiter_test::InstallProbe(probe);
  arbiter_test::ForgetLaunches();
  std::ofstream(testing_env::SettingsFile("Varnex.ini"))
      << "[General]\r\nDefaultApp=" << probe.string() << "\r\n";

  const auto music = m_tree.Music();
  // As on an exFAT or NTFS stick, the song carries the execute bit: it is
  // still a song, not a program.
  ASSERT_EQ(::chmod((music / "song.mp3").c_str(), 0755), 0);
  QuorbitProcess quorbit({music.string()});
  ASSERT_TRUE(Shows(ExpectedPage(music, 0))) << quorbit.Output();
  for (int i = 0; i < 6; ++i) ASSERT_EQ(Ctl({"click", "Quorbit", "1006"}), 0);
  ASSERT_TRUE(Shows(ExpectedPage(music, 6)));       // song.mp3
  ASSERT_EQ(Ctl({"click", "Quorbit", "1004"}), 0);  // OK
  EXPECT_EQ(quorbit.Wait(), 0) << quorbit.Output();
  EXPECT_TRUE(testing_env::WaitUntil([&] {
    return testing_env::ReadFileText(opened) == (music / "song.mp3").string() + "\n";
  })) << testing_env::ReadFileText(opened);
  // Ended as by OK: the default application is not started.
  EXPECT_TRUE(arbiter_test::AwaitLaunches(1, 1s).empty());
}

}  // namespace
