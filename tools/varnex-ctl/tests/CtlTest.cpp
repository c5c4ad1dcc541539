// varnex-ctl against a real second process.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/user/User.h"
#include "platform/user/tests/Peer.h"
#include "testing/ChildProcess.h"
#include "testing/FileText.h"
#include "testing/RegisteredModule.h"
#include "testing/TestEnv.h"
#include "testing/WaitUntil.h"

namespace {

// varnex-ctl with `args`: its exit status and what it wrote.
testing_env::ProgramResult Ctl(std::vector<std::string> args) {
  // The program path becomes argv[0], so args are exactly the words after it.
  args.insert(args.begin(), VARNEX_CTL_PATH);
  return testing_env::RunProgram(args);
}

// Polls by caption for up to 10 seconds. The lambda stores each lookup in hwnd, so a timeout
// returns nullptr.
HWND WaitForWindow(const char* caption) {
  HWND hwnd = nullptr;
  testing_env::WaitUntil([&] { return (hwnd = user::FindWindowA(nullptr, caption)) != nullptr; },
                         std::chrono::seconds(10));
  return hwnd;
}

// Usage errors exit 2 and are caught before any window lookup, so they hold with none of the suite
// running. The lines that pass valid arguments exit 1 because no target window exists.
TEST(VarnexCtl, HelpAndWrongUsage) {
  const auto help = Ctl({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"windows", "close", "show", "hide", "click", "text", "tray", "power"}) {
    EXPECT_NE(help.output.find(word), std::string::npos) << word;
  }
  EXPECT_EQ(Ctl({}).status, 2);
  EXPECT_EQ(Ctl({"frobnicate"}).status, 2);
  EXPECT_EQ(Ctl({"close", "OnlyOne"}).status, 2);
  EXPECT_EQ(Ctl({"click", "Halvent", "notanumber"}).status, 2);
  EXPECT_EQ(Ctl({"tray", "Halvent", "tripleclick"}).status, 2);
  EXPECT_EQ(Ctl({"text", "Quorbit", "1008"}).status, 2);
  EXPECT_EQ(Ctl({"text", "Quorbit", "x", "6"}).status, 2);
  // One byte over the 4096-byte limit.
  EXPECT_EQ(Ctl({"text", "Quorbit", "1008", std::string(4097, 'x')}).status, 2);
  EXPECT_EQ(Ctl({"text", "Quorbit", "1008", "6"}).status, 1);  // no Quorbit running
  EXPECT_EQ(Ctl({"power", "hibernate"}).status, 2);
  EXPECT_EQ(Ctl({"power", "suspend"}).status, 1);  // no Halvent running
  EXPECT_EQ(Ctl({"hide", "NoSuchWindow"}).status, 1);
  EXPECT_EQ(Ctl({"verb", "Halvent", "1002"}).status, 2);
  EXPECT_EQ(Ctl({"verb", "Halvent", "1002", "sing"}).status, 2);
  EXPECT_EQ(Ctl({"verb", "Halvent", "x", "properties"}).status, 2);
}

// The peer starts hidden with a notification icon and writes each message it receives to
// report.txt. The expected lines follow the order of click, dblclick, rclick, suspend and resume
// after its ready line.
TEST(VarnexCtl, ListsShowsHidesClicksAndCloses) {
  const auto report = testing_env::MakeDir("peer") / "report.txt";
  user_test::Peer peer({"PeerClass", "Ctl Peer", "--icon", "--report", report.string()});
  ASSERT_NE(WaitForWindow("Ctl Peer"), nullptr);

  const auto listed = Ctl({"windows"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.output.find(std::to_string(peer.Pid()) + "\tPeerClass\tCtl Peer\thidden\n"),
            std::string::npos)
      << listed.output;

  // A lower-case caption exercises the case-insensitive match.
  EXPECT_EQ(Ctl({"show", "ctl peer"}).status, 0);
  EXPECT_TRUE(user::IsWindowVisible(user::FindWindowA(nullptr, "Ctl Peer")));
  EXPECT_EQ(Ctl({"hide", "Ctl Peer"}).status, 0);
  EXPECT_FALSE(user::IsWindowVisible(user::FindWindowA(nullptr, "Ctl Peer")));

  EXPECT_EQ(Ctl({"click", "Ctl Peer", "1004"}).status, 0);
  EXPECT_EQ(Ctl({"tray", "Ctl Peer", "dblclick"}).status, 0);
  EXPECT_EQ(Ctl({"tray", "Ctl Peer", "rclick"}).status, 0);
  EXPECT_EQ(Ctl({"power", "suspend", "Ctl Peer"}).status, 0);
  EXPECT_EQ(Ctl({"power", "resume", "Ctl Peer"}).status, 0);
  EXPECT_EQ(testing_env::ReadFileLines(report),
            (std::vector<std::string>{"ready", "command 1004", "tray 1 515", "tray 1 517",
                                      "power 4 0 in-send=1", "power 7 0 in-send=1"}));

  // Closes by class alone. After peer.Wait the window is gone, so the second close exits 1.
  EXPECT_EQ(Ctl({"close", "PeerClass", ""}).status, 0);
  EXPECT_EQ(peer.Wait(), 0);
  EXPECT_EQ(Ctl({"close", "PeerClass", "Ctl Peer"}).status, 1);
}

TEST(VarnexCtl, TrayOfAWindowWithoutIconFails) {
  user_test::Peer peer({"PeerClass", "No Icon"});
  ASSERT_NE(WaitForWindow("No Icon"), nullptr);
  // This peer was started without --icon, so the tray event has no icon to reach and exits 1.
  EXPECT_EQ(Ctl({"tray", "No Icon", "dblclick"}).status, 1);
  EXPECT_EQ(Ctl({"close", "", "No Icon"}).status, 0);
  EXPECT_EQ(peer.Wait(), 0);
}

// The properties verb of a control hosted by a running program opens its
// property sheet there and returns while the sheet is open; targets without
// such a control say why and fail.
TEST(VarnexCtl, VerbOpensTheHostedControlsPropertySheet) {
  // Both control modules must be registered before the peer hosts them as ids 1002 and 1003.
  ASSERT_FALSE(testing_env::RegisterModule(VARNEXX_PATH).empty());
  ASSERT_FALSE(testing_env::RegisterModule(COM_TEST_TALLY_PATH).empty());
  user_test::Peer peer({"PeerClass", "Ctl Host", "--control",
                        "{59BAFFEE-06F1-448E-B950-259E07E114BB}", "1002", "--control",
                        "{F44AEB37-884D-42D7-82DB-EAB8CEF518CF}", "1003"});
  ASSERT_NE(WaitForWindow("Ctl Host"), nullptr);

  // verb returns while the property sheet is still open, so the sheet can be found afterwards and
  // closed through its Cancel button.
  EXPECT_EQ(Ctl({"verb", "Ctl Host", "1002", "properties"}).status, 0);
  ASSERT_NE(WaitForWindow("VarnexX Control Properties"), nullptr);
  EXPECT_EQ(Ctl({"click", "VarnexX Control Properties", "2"}).status, 0);  // Cancel
  EXPECT_TRUE(testing_env::WaitUntil(
      [] { return user::FindWindowA(nullptr, "VarnexX Control Properties") == nullptr; }));

  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {"no such window", {"verb", "Nobody", "1002", "properties"}, "no window"},
      {"no such control", {"verb", "Ctl Host", "999", "properties"}, "hosts no control"},
      {"control without verbs", {"verb", "Ctl Host", "1003", "properties"}, "takes no verbs"},
  };
  // Each expected phrase is part of the error message its path prints: Find's, or one of the cases
  // in Verb's switch.
  for (const auto& c : cases) {
    const auto run = Ctl(c.args);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << ": " << run.output;
  }
  EXPECT_EQ(Ctl({"close", "PeerClass", "Ctl Host"}).status, 0);
  EXPECT_EQ(peer.Wait(), 0);
}

}  // namespace
