// CVarnexX with the real arbitration control: taking and giving back the
// display (with the close request on refusal), the default application, and
// the key map's answers.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "clientkit/CVarnexX.h"
#include "clientkit/Ownership.h"
#include "clientkit/tests/BindingFixture.h"
#include "platform/hid/tests/MessagePump.h"

namespace {

using namespace clientkit;
using namespace clientkit_test;
using namespace std::string_literals;
using hid_test::PumpPending;
using hid_test::PumpUntil;

TEST_F(ArbiterTest, TakeDisplayLocksOrAsksTheClientToClose) {
  HostDialog winamp;
  ASSERT_TRUE(winamp.Create());
  CVarnexX first;
  ASSERT_TRUE(first.CreateAtRunTime(winamp.GetSafeHwnd()));
  // SonviraHelper's identity: the caption is the empty string.
  const ClientIdentity sonvira{"Winamp v1.x", "", "winamp.exe"};
  EXPECT_TRUE(TakeDisplay(first, sonvira, winamp.GetSafeHwnd()));
  EXPECT_EQ(ReadFileText(SettingsFile("Varnex.lck")), "Winamp v1.x\t\twinamp.exe\0"s);

  // The holder's window is nowhere to be found, so a second client is
  // refused and asks its own window to close; its start goes on.
  HostDialog other;
  ASSERT_TRUE(other.Create());
  CVarnexX second;
  ASSERT_TRUE(second.CreateAtRunTime(other.GetSafeHwnd()));
  const ClientIdentity telvane{"TfrmMain", "DVB Viewer", "dvbviewer.exe"};
  EXPECT_FALSE(TakeDisplay(second, telvane, other.GetSafeHwnd()));
  EXPECT_TRUE(PumpUntil([&] { return other.Cancelled(); }));
  EXPECT_FALSE(winamp.Cancelled());

  // Given back, the display goes to the next one without a close request.
  first.Unlock();
  HostDialog third;
  ASSERT_TRUE(third.Create());
  EXPECT_TRUE(TakeDisplay(second, telvane, third.GetSafeHwnd()));
  PumpPending();
  EXPECT_FALSE(third.Cancelled());
  EXPECT_EQ(ReadFileText(SettingsFile("Varnex.lck")), "TfrmMain\tDVB Viewer\tdvbviewer.exe\0"s);
  second.Unlock();
}

TEST_F(ArbiterTest, DefaultApplicationIsRecordedAndNotStartedForItself) {
  HostDialog dialog;
  ASSERT_TRUE(dialog.Create());
  CVarnexX varnex;
  ASSERT_TRUE(varnex.CreateAtRunTime(dialog.GetSafeHwnd()));
  varnex.SetDefaultApp("/opt/varnex/Halvent");
  EXPECT_NE(ReadFileText(SettingsFile("Varnex.ini")).find("DefaultApp=/opt/varnex/Halvent"),
            std::string::npos);
  EXPECT_EQ(varnex.StartDefaultApp("/opt/varnex/Halvent"), FALSE);
}

TEST_F(ArbiterTest, KeyMapAnswersComeBackAsNarrowStrings) {
  std::ofstream(SettingsFile("VarnexRemote.ini"))
      << "[Keys]\n117=Play\n255=Typed\n-1=Power\n0=Zero\n";
  HostDialog dialog;
  ASSERT_TRUE(dialog.Create());
  CVarnexX varnex;
  ASSERT_TRUE(varnex.CreateAtRunTime(dialog.GetSafeHwnd()));
  const struct {
    SHORT key;
    const char* name;
  } cases[] = {{117, "Play"}, {255, "Typed"}, {-1, "Power"}, {0, "Zero"}, {3, ""}, {127, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(varnex.GetFunctionFromKey(c.key), c.name) << c.key;
  }
}

}  // namespace
