// The settings folder, the default application and the key map, with real
// INI files and programs started through the platform.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "arbiter/internal/DefaultApp.h"
#include "arbiter/internal/KeyMap.h"
#include "arbiter/internal/SuiteFiles.h"
#include "arbiter/tests/LaunchLog.h"
#include "testing/FileText.h"
#include "testing/TestEnv.h"

namespace {

using testing_env::ReadFileText;

using arbiter_test::AwaitLaunches;
using arbiter_test::ForgetLaunches;
using arbiter_test::InstallProbe;

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(SuiteFilePath, SettingsFolderIsLookedUpEveryTime) {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  ASSERT_NE(configHome, nullptr);
  const std::string saved = configHome;
  EXPECT_EQ(arbiter::SuiteFilePath("Varnex.lck"), testing_env::SettingsFile("Varnex.lck").string());

  // A folder that is missing is created on the way.
  const auto fresh = testing_env::Root() / "later" / "config";
  setenv("XDG_CONFIG_HOME", fresh.c_str(), 1);
  EXPECT_EQ(arbiter::SuiteFilePath("Varnex.ini"), (fresh / "varnex" / "Varnex.ini").string());
  EXPECT_TRUE(std::filesystem::is_directory(fresh / "varnex"));

  // No folder to be had: the files go to the root of the file system.
  WriteText(testing_env::Root() / "plain-file", "x");
  setenv("XDG_CONFIG_HOME", (testing_env::Root() / "plain-file" / "config").c_str(), 1);
  EXPECT_EQ(arbiter::SuiteFilePath("Varnex.lck"), "//Varnex.lck");
  setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST(DefaultApp, RecordedPathDecidesWhatStarts) {
  ForgetLaunches();
  const auto app = testing_env::Root() / "apps" / "Halvent";
  InstallProbe(app);
  arbiter::SetDefaultApp(app.string());
  EXPECT_NE(ReadFileText(testing_env::SettingsFile("Varnex.ini")).find("[General]"),
            std::string::npos);

  // The default application itself, letters in another case: nothing starts.
  std::string shouted = app.string();
  for (char& c : shouted) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  EXPECT_FALSE(arbiter::StartDefaultApp(nullptr, shouted));
  // Another client leaves: the default application starts in its own folder.
  EXPECT_TRUE(arbiter::StartDefaultApp(nullptr, "/opt/other/Quorbit"));
  const auto launches = AwaitLaunches(1);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].program, app.string());
  EXPECT_EQ(launches[0].folder, app.parent_path().string());
  EXPECT_EQ(launches[0].arguments, 0);

  // Nothing recorded (an empty value, or no entry at all): nothing starts.
  arbiter::SetDefaultApp("");
  EXPECT_FALSE(arbiter::StartDefaultApp(nullptr, "/opt/other/Quorbit"));
  std::filesystem::remove(testing_env::SettingsFile("Varnex.ini"));
  EXPECT_FALSE(arbiter::StartDefaultApp(nullptr, ""));
  // A program that cannot start still counts as attempted.
  arbiter::SetDefaultApp("/nowhere/Halvent");
  EXPECT_TRUE(arbiter::StartDefaultApp(nullptr, ""));
  EXPECT_EQ(AwaitLaunches(1).size(), 1u);
}

// The key map, with the launch entries observed through the probe.
TEST(KeyMap, KeysNamesAndLaunchEntries) {
  ForgetLaunches();
  const auto bin = testing_env::Root() / "bin";
  InstallProbe(bin / "player");
  InstallProbe(bin / "long-one");
  const std::string cut(199, 'N');
  WriteText(testing_env::SettingsFile("VarnexRemote.ini"),
            "[Keys]\r\n-1=Minus\r\n0=Zero\r\n12=Play\r\n13=Play\r\n20=" + std::string(250, 'N') +
                "\r\n30=NoEntry\r\n");
  WriteText(testing_env::SettingsFile("Varnex.ini"),
            "[General]\r\nDefaultApp=/x/y\r\n[Global]\r\nplay=" + (bin / "player").string() +
                "\r\n" + cut + "=" + (bin / "long-one").string() + "\r\n");
  struct Case {
    SHORT key;
    std::string name;
  } cases[] = {
      {-1, "Minus"}, {0, "Zero"},     {12, "Play"}, {13, "Play"},
      {20, cut},     {30, "NoEntry"}, {99, ""},     {-32768, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(arbiter::GetFunctionFromKey(nullptr, c.key), c.name);
  }
  // Two keys on one name start its program twice; the cut name finds its entry.
  const auto launches = AwaitLaunches(3);
  ASSERT_EQ(launches.size(), 3u);
  int player = 0;
  int longOne = 0;
  for (const auto& launch : launches) {
    EXPECT_EQ(launch.folder, bin.string());
    player += launch.program == (bin / "player").string() ? 1 : 0;
    longOne += launch.program == (bin / "long-one").string() ? 1 : 0;
  }
  EXPECT_EQ(player, 2);
  EXPECT_EQ(longOne, 1);
}

// A launch entry without any folder starts in the caller's working folder
// (the platform finds a bare program name on the search path).
TEST(KeyMap, LaunchEntryWithoutFolder) {
  ForgetLaunches();
  const auto bin = testing_env::MakeDir("path");
  InstallProbe(bin / "varnex-probe-bare");
  setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
  WriteText(testing_env::SettingsFile("VarnexRemote.ini"), "[Keys]\r\n7=Bare\r\n");
  WriteText(testing_env::SettingsFile("Varnex.ini"), "[Global]\r\nBare=varnex-probe-bare\r\n");
  EXPECT_EQ(arbiter::GetFunctionFromKey(nullptr, 7), "Bare");
  const auto launches = AwaitLaunches(1);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].folder, std::filesystem::current_path().string());
}

TEST(KeyMap, MissingFilesMapNothing) {
  ForgetLaunches();
  EXPECT_EQ(arbiter::GetFunctionFromKey(nullptr, 5), "");
  WriteText(testing_env::SettingsFile("VarnexRemote.ini"), "[Keys]\r\n5=Stop\r\n");
  EXPECT_EQ(arbiter::GetFunctionFromKey(nullptr, 5), "Stop");  // read afresh, no restart
  EXPECT_TRUE(AwaitLaunches(0, std::chrono::milliseconds(0)).empty());
}

// Settings an earlier version kept loose in the configuration folder are
// still the user's settings after the move into the suite's folder.
TEST(KeyMap, SettingsOfAnEarlierVersionAreFound) {
  ForgetLaunches();
  const char* home = std::getenv("XDG_CONFIG_HOME");
  ASSERT_NE(home, nullptr);  // the test entry point gives every test process its own
  const std::string saved = home;
  const auto config = testing_env::MakeDir("earlier-config");
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  WriteText(config / "VarnexRemote.ini", "[Keys]\r\n9=Next\r\n");
  EXPECT_EQ(arbiter::GetFunctionFromKey(nullptr, 9), "Next");
  EXPECT_EQ(ReadFileText(config / "varnex" / "VarnexRemote.ini"), "[Keys]\r\n9=Next\r\n");
  setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

}  // namespace
