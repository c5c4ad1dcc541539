// varnex-ctl against a real second process.

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <string>
#include <thread>

#include "platform/user/User.h"
#include "platform/user/tests/Peer.h"
#include "testing/FileText.h"
#include "testing/TestEnv.h"

namespace {

struct Result {
  int status = -1;
  std::string out;
};

Result Ctl(const std::string& args) {
  const std::string command =
      (testing_env::BinDir() / "varnex-ctl").string() + " " + args + " 2>/dev/null";
  Result result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return result;
  }
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    result.out += buffer;
  }
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

HWND WaitForWindow(const char* caption) {
  for (int i = 0; i < 2000; ++i) {
    if (HWND hwnd = user::FindWindowA(nullptr, caption)) {
      return hwnd;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return nullptr;
}

TEST(VarnexCtl, HelpAndWrongUsage) {
  const auto help = Ctl("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"windows", "close", "show", "hide", "click", "text", "tray", "power"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  EXPECT_EQ(Ctl("").status, 2);
  EXPECT_EQ(Ctl("frobnicate").status, 2);
  EXPECT_EQ(Ctl("close OnlyOne").status, 2);
  EXPECT_EQ(Ctl("click Halvent notanumber").status, 2);
  EXPECT_EQ(Ctl("tray Halvent tripleclick").status, 2);
  EXPECT_EQ(Ctl("text Quorbit 1008").status, 2);
  EXPECT_EQ(Ctl("text Quorbit x 6").status, 2);
  EXPECT_EQ(Ctl("text Quorbit 1008 " + std::string(4097, 'x')).status, 2);
  EXPECT_EQ(Ctl("text Quorbit 1008 6").status, 1);  // no Quorbit running
  EXPECT_EQ(Ctl("power hibernate").status, 2);
  EXPECT_EQ(Ctl("power suspend").status, 1);  // no Halvent running
  EXPECT_EQ(Ctl("hide NoSuchWindow").status, 1);
}

TEST(VarnexCtl, ListsShowsHidesClicksAndCloses) {
  const auto report = testing_env::MakeDir("peer") / "report.txt";
  user_test::Peer peer({"PeerClass", "Ctl Peer", "--icon", "--report", report.string()});
  ASSERT_NE(WaitForWindow("Ctl Peer"), nullptr);

  const auto listed = Ctl("windows");
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.out.find(std::to_string(peer.Pid()) + "\tPeerClass\tCtl Peer\thidden\n"),
            std::string::npos)
      << listed.out;

  EXPECT_EQ(Ctl("show 'ctl peer'").status, 0);
  EXPECT_TRUE(user::IsWindowVisible(user::FindWindowA(nullptr, "Ctl Peer")));
  EXPECT_EQ(Ctl("hide 'Ctl Peer'").status, 0);
  EXPECT_FALSE(user::IsWindowVisible(user::FindWindowA(nullptr, "Ctl Peer")));

  EXPECT_EQ(Ctl("click 'Ctl Peer' 1004").status, 0);
  EXPECT_EQ(Ctl("tray 'Ctl Peer' dblclick").status, 0);
  EXPECT_EQ(Ctl("tray 'Ctl Peer' rclick").status, 0);
  EXPECT_EQ(Ctl("power suspend 'Ctl Peer'").status, 0);
  EXPECT_EQ(Ctl("power resume 'Ctl Peer'").status, 0);
  EXPECT_EQ(testing_env::ReadFileLines(report),
            (std::vector<std::string>{"ready", "command 1004", "tray 1 515", "tray 1 517",
                                      "power 4 0 in-send=1", "power 7 0 in-send=1"}));

  EXPECT_EQ(Ctl("close PeerClass ''").status, 0);
  EXPECT_EQ(peer.Wait(), 0);
  EXPECT_EQ(Ctl("close PeerClass 'Ctl Peer'").status, 1);
}

TEST(VarnexCtl, TrayOfAWindowWithoutIconFails) {
  user_test::Peer peer({"PeerClass", "No Icon"});
  ASSERT_NE(WaitForWindow("No Icon"), nullptr);
  EXPECT_EQ(Ctl("tray 'No Icon' dblclick").status, 1);
  EXPECT_EQ(Ctl("close '' 'No Icon'").status, 0);
  EXPECT_EQ(peer.Wait(), 0);
}

}  // namespace
