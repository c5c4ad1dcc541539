// orvane-show as a client of the display lock, across real processes: it
// takes the display from a `varnex-ctl hold` client, sends nothing when the
// display is refused, yields to a later client, and at its end gives the
// display back and starts the recorded default application.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "arbiter/VarnexXIds.h"
#include "arbiter/tests/HoldClient.h"
#include "arbiter/tests/LaunchLog.h"
#include "arbiter/tests/ScaledLockPause.h"
#include "platform/com/Com.h"
#include "platform/file/SharedFile.h"
#include "testing/ChildProcess.h"
#include "testing/FileText.h"
#include "testing/RegisteredModule.h"
#include "testing/TestEnv.h"
#include "tools/orvane-show/tests/ShowSupport.h"

namespace {

using testing_env::ReadFileText;

using arbiter_test::HoldClient;
using namespace orvane_show_test;
using namespace std::chrono_literals;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

// What orvane-show's Lock writes: its dialog window and its program name.
const std::string kShowRecord = "#32770\torvane-show\torvane-show\0"s;

std::filesystem::path LockFile() {
  return testing_env::SettingsFile("Varnex.lck");
}

class ShowOwnershipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_lcd.Running());
    ASSERT_FALSE(testing_env::RegisterModule(ORVANE_PATH).empty());
    ASSERT_FALSE(testing_env::RegisterModule(VARNEXX_SCALED_PATH).empty());
    setenv(arbiter::kTestTimeDivisorVariable, "10", 1);
  }

  // Records `path` as the default application through the control, as the
  // home screen does.
  static void SetDefaultApp(const std::string& path) {
    ASSERT_TRUE(com::SUCCEEDED(com::CoInitialize(nullptr)));
    {
      com::Ptr<com::IDispatch> control;
      ASSERT_EQ(com::CoCreateInstance(arbiter::kClsidVarnexX, nullptr, com::CLSCTX_INPROC_SERVER,
                                      com::IID_IDispatch, control.PutVoid()),
                com::S_OK);
      EXPECT_EQ(com::InvokeById(control.Get(), arbiter::kDispidSetDefaultApp, com::DISPATCH_METHOD,
                                {com::Variant(std::string_view(path))}, nullptr),
                com::S_OK);
    }
    com::CoUninitialize();
  }

  server_test::LcdProcess m_lcd;
};

// A holder that does not give the display up: orvane-show never creates
// the server, so the module sees no report at all, and the holder keeps it.
TEST_F(ShowOwnershipTest, RefusedDisplayGetsNothing) {
  {
    SCOPED_TRACE("the holder's record names no window");
    HoldClient nameless("", "", "nameless");
    ASSERT_TRUE(nameless.Said("owner")) << nameless.Output();
    ShowProcess show({(kFixtures / "show.png").string()});
    EXPECT_EQ(show.End(0), 3) << show.Output();
    EXPECT_NE(show.Output().find("the display was refused"), std::string::npos) << show.Output();
    EXPECT_FALSE(nameless.Exited());
    EXPECT_EQ(nameless.StampOf("closed"), -1);
    EXPECT_EQ(ReadFileText(LockFile()), "\t\tnameless\0"s);
  }
  {
    SCOPED_TRACE("the holder's window cannot be found");
    file::SharedFile holder;
    ASSERT_EQ(holder.Open(LockFile().c_str(), file::Access::kExclusiveWriter), ERROR_SUCCESS);
    const std::string record = "Nobody\tHome\tghost\0"s;
    ASSERT_EQ(holder.Write(record.data(), static_cast<DWORD>(record.size())), ERROR_SUCCESS);
    const auto start = Clock::now();
    ShowProcess show({(kFixtures / "show.png").string()});
    EXPECT_EQ(show.End(0), 3) << show.Output();
    EXPECT_GE(Clock::now() - start, 1020ms);  // every retry was made (102 × 100 ms / 10)
    EXPECT_EQ(ReadFileText(LockFile()), record);
  }
  EXPECT_TRUE(m_lcd.Reports().empty());
  EXPECT_EQ(m_lcd.Read().fields["handles"], "0");
}

// orvane-show closes the dialog client that holds the display, shows its
// picture, and when a later client takes the display it ends by itself:
// display cleared and released, and no default application started, since
// that would only take the display from the new owner.
TEST_F(ShowOwnershipTest, TakesOverAndYieldsToTheNextClient) {
  const auto bin = testing_env::MakeDir("bin");
  arbiter_test::InstallProbe(bin / "home");
  SetDefaultApp((bin / "home").string());
  arbiter_test::ForgetLaunches();

  HoldClient first("#32770", "Home", "home");
  ASSERT_TRUE(first.Said("owner")) << first.Output();
  ShowProcess show({(kFixtures / "show.png").string()});
  EXPECT_TRUE(first.Said("closed")) << first.Output();
  EXPECT_EQ(first.Wait(), 0);
  ASSERT_TRUE(WaitForGlass(m_lcd, ExpectedGlass())) << show.Output();
  EXPECT_EQ(ReadFileText(LockFile()), kShowRecord);
  EXPECT_TRUE(file::IsHeldByWriter(LockFile().c_str()));

  HoldClient next("HoldN", "Next", "/opt/next");
  ASSERT_TRUE(next.Said("owner")) << next.Output() << show.Output();
  EXPECT_EQ(show.End(0), 0) << show.Output();
  EXPECT_NE(show.Output().find("another program took the display"), std::string::npos)
      << show.Output();
  const auto after = m_lcd.Read();
  EXPECT_EQ(after.glass.LitCount(), 0u);
  EXPECT_EQ(after.fields.at("lcd"), "off");
  EXPECT_EQ(after.fields.at("handles"), "0");
  EXPECT_EQ(ReadFileText(LockFile()), "HoldN\tNext\t/opt/next\0"s);
  EXPECT_FALSE(next.Exited());
  EXPECT_TRUE(arbiter_test::AwaitLaunches(1, 500ms).empty());
}

// Two of them: both windows carry the same identity, and the later one must
// close the earlier, not itself.
TEST_F(ShowOwnershipTest, ASecondShowTakesOverFromTheFirst) {
  ShowProcess first({(kFixtures / "show.png").string()});
  ASSERT_TRUE(WaitForGlass(m_lcd, ExpectedGlass())) << first.Output();
  ShowProcess second({(kFixtures / "show-mono.bmp").string()});
  EXPECT_EQ(first.End(0), 0) << first.Output();
  EXPECT_NE(first.Output().find("another program took the display"), std::string::npos)
      << first.Output();
  EXPECT_TRUE(WaitForGlass(m_lcd, ExpectedGlass())) << second.Output();
  EXPECT_TRUE(file::IsHeldByWriter(LockFile().c_str()));
  EXPECT_EQ(second.End(SIGINT), 0) << second.Output();
  EXPECT_FALSE(file::IsHeldByWriter(LockFile().c_str()));
}

// A normal end releases the lock file (its record stays) and starts the
// recorded default application, unless that is orvane-show itself.
TEST_F(ShowOwnershipTest, HandsTheDisplayBackAtItsEnd) {
  const auto bin = testing_env::MakeDir("bin");
  arbiter_test::InstallProbe(bin / "home");
  struct Case {
    const char* name;
    std::string defaultApp;
    std::size_t launches;
  } cases[] = {
      {"another program", (bin / "home").string(), 1},
      {"orvane-show itself", std::filesystem::canonical(Tool()).string(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDefaultApp(c.defaultApp);
    arbiter_test::ForgetLaunches();
    const auto run =
        testing_env::RunProgram({Tool(), (kFixtures / "show.png").string(), "--seconds", "0"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(file::IsHeldByWriter(LockFile().c_str()));
    EXPECT_EQ(ReadFileText(LockFile()), kShowRecord);
    const auto launches = arbiter_test::AwaitLaunches(c.launches, c.launches > 0 ? 10s : 500ms);
    ASSERT_EQ(launches.size(), c.launches);
    if (c.launches > 0) {
      EXPECT_EQ(launches[0].program, c.defaultApp);
      EXPECT_EQ(launches[0].folder, bin.string());
    }
  }
}

}  // namespace
