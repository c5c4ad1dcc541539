// varnex-tv as a person runs it, with the Telvane plug-in, the registered
// display controls and a virtual display module; the TV's answers come from
// a script file and its commands go to the script's action log. What the
// plug-in means to show is read back from the module's glass.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/tv/tests/TvProcess.h"
#include "platform/file/SharedFile.h"
#include "server/tests/LcdProcess.h"
#include "testing/RegisteredModule.h"
#include "testing/TestEnv.h"

namespace {

using namespace std::chrono_literals;
using lcdmodule::Glass;
using server_test::Drawn;
using server_test::DrawnIn;
using server_test::LcdProcess;
using tvhost_test::TvProcess;
using tvhost_test::WaitFor;

// The progress bar's outline with its ticks up to `lastTick`.
bool BarUpTo(const Glass& glass, int lastTick) {
  return Drawn(glass, 0, 58) && Drawn(glass, 127, 63) && Drawn(glass, lastTick, 60) &&
         !Drawn(glass, lastTick + 2, 60);
}

class TvHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_lcd.Running());
    ASSERT_FALSE(testing_env::RegisterModule(ORVANE_PATH).empty());
    ASSERT_FALSE(testing_env::RegisterModule(VARNEXX_PATH).empty());
    m_script = testing_env::Root() / "tv.script";
  }

  void WriteScript(const std::string& text) const {
    // Written beside and moved into place: the host never reads half a file.
    const auto part = m_script.string() + ".part";
    std::ofstream(part) << text;
    std::filesystem::rename(part, m_script);
  }

  std::vector<int> Actions() const {
    std::ifstream in(m_script.string() + ".actions");
    std::vector<int> actions;
    std::string word;
    int action = 0;
    while (in >> word >> action) actions.push_back(action);
    return actions;
  }

  Glass Screen() const { return m_lcd.Read().glass; }

  LcdProcess m_lcd;
  std::filesystem::path m_script;
};

TEST_F(TvHostTest, ScriptedTvOnTheGlassAndAChangeWithinARefresh) {
  WriteScript("channel=12\n#TV.Now.title=News\n#TV.Now.Percentage=50\n#percentage=100\n");
  TvProcess tv({"--script", m_script.string()});
  // The bar, the channel number and the title (a frame reaches the glass
  // column by column, so all three are awaited together).
  ASSERT_TRUE(WaitFor([&] {
    const Glass glass = Screen();
    return BarUpTo(glass, 62) && DrawnIn(glass, 56, 0, 99, 10) > 0 &&
           DrawnIn(glass, 0, 12, 128, 57) > 0;
  })) << tv.Output();
  EXPECT_NE(tv.Output().find("varnex-tv: plug-in Telvane v1.0 (Plugin)"), std::string::npos);

  // Media playback: its own percentage, and no number.
  WriteScript("channel=12\nmedia=1\n#TV.Now.title=News\n#TV.Now.Percentage=50\n#percentage=100\n");
  ASSERT_TRUE(WaitFor(
      [&] {
        const Glass glass = Screen();
        return BarUpTo(glass, 124) && DrawnIn(glass, 56, 0, 99, 10) == 0;
      },
      5s))
      << tv.Output();

  // Ctrl-C: the plug-in gives the display back on its way out.
  tv.Signal(SIGINT);
  EXPECT_EQ(tv.Wait(), 0) << tv.Output();
  file::SharedFile lock;
  EXPECT_EQ(
      lock.Open(testing_env::SettingsFile("Varnex.lck").c_str(), file::Access::kExclusiveWriter),
      ERROR_SUCCESS)
      << "the lock is free";
}

TEST_F(TvHostTest, RemoteKeysBecomeCommandsOfTheTvWindow) {
  std::ofstream(testing_env::SettingsFile("VarnexRemote.ini"))
      << "[Keys]\r\n1=VolumeUp\r\n2=VolumeDown\r\n3=Exit\r\n4=Menu\r\n5=5\r\n6=Left\r\n"
         "7=Right\r\n8=Unknown\r\n";
  WriteScript("channel=1\n#TV.Now.title=News\n");
  TvProcess tv({"--script", m_script.string()});
  ASSERT_TRUE(WaitFor([&] { return DrawnIn(Screen(), 0, 12, 128, 57) > 0; })) << tv.Output();

  const auto press = [&](int code) { m_lcd.Ctl("key " + std::to_string(code)); };
  const auto seen = [&](std::size_t count) {
    return WaitFor([&] { return Actions().size() >= count; }, 10s);
  };
  // The volume keys pass at every event.
  press(2);
  press(2);
  ASSERT_TRUE(seen(2)) << tv.Output();
  // "Exit" and "Menu" both open the menu.
  press(3);
  press(4);
  ASSERT_TRUE(seen(4));
  // The same key again at once is ignored; after another key it passes.
  press(5);
  press(5);
  press(6);
  press(5);
  ASSERT_TRUE(seen(7));
  // A name outside the table sends nothing.
  press(8);
  press(1);
  ASSERT_TRUE(seen(8));
  // Two whole seconds later the same key passes again.
  press(7);
  ASSERT_TRUE(seen(9));
  std::this_thread::sleep_for(2100ms);
  press(7);
  ASSERT_TRUE(seen(10));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(Actions(), (std::vector<int>{127, 127, 184, 184, 145, 2000, 145, 126, 2100, 2100}));
}

TEST_F(TvHostTest, WithoutAutomationOneMessageThenTheClockOnly) {
  WriteScript("channel=12\n#TV.Now.title=News\n#TV.Now.Percentage=50\n");
  TvProcess tv({"--script", m_script.string(), "--no-automation"});
  ASSERT_TRUE(WaitFor([&] { return DrawnIn(Screen(), 100, 0, 128, 12) > 0; })) << tv.Output();
  std::this_thread::sleep_for(3500ms);  // another refresh
  EXPECT_EQ(DrawnIn(Screen(), 0, 12, 128, 64), 0);
  EXPECT_EQ(DrawnIn(Screen(), 56, 0, 99, 10), 0);
  const std::string output = tv.Output();
  const auto first = output.find("GetActiveObject failed");
  ASSERT_NE(first, std::string::npos) << output;
  EXPECT_EQ(output.find("GetActiveObject failed", first + 1), std::string::npos);
}

TEST_F(TvHostTest, RefusedDisplayClosesTheTvProgram) {
  // Another program holds the display and its window cannot be found.
  file::SharedFile holder;
  ASSERT_EQ(
      holder.Open(testing_env::SettingsFile("Varnex.lck").c_str(), file::Access::kExclusiveWriter),
      ERROR_SUCCESS);
  const std::string record("Nobody\tHome\tghost\0", 17);
  ASSERT_EQ(holder.Write(record.data(), static_cast<DWORD>(record.size())), ERROR_SUCCESS);
  WriteScript("channel=1\n");
  TvProcess tv({"--script", m_script.string()});
  EXPECT_EQ(tv.Wait(40s), 0) << tv.Output();
}

TEST(TvHostHelp, NamesThePlugInAndTheOptions) {
  TvProcess help({"--help"});
  ASSERT_EQ(help.Wait(), 0);
  const std::string text = help.Output();
  EXPECT_NE(text.find("usage: varnex-tv"), std::string::npos);
  EXPECT_NE(text.find("--vdr HOST:PORT"), std::string::npos);
  EXPECT_NE(text.find("Telvane v1.0 (Plugin), Copyright"), std::string::npos) << text;

  TvProcess wrong({"--vdr", "nowhere"});
  EXPECT_EQ(wrong.Wait(), 2);
  EXPECT_NE(wrong.Output().find("--vdr wants HOST:PORT"), std::string::npos);
}

}  // namespace
