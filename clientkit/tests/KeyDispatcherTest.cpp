// The key side of the ownership cycle with a fake calendar clock, through
// the real arbitration control and a key map: repeatable names bypass the
// guard, other names pass it first, unknown names still update it.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "clientkit/KeyDispatcher.h"
#include "clientkit/tests/BindingFixture.h"

namespace {

using namespace clientkit;
using namespace clientkit_test;

TEST_F(ArbiterTest, KeyDispatcherFollowsTheGuardAndTheCommandTable) {
  std::ofstream(SettingsFile("VarnexRemote.ini"))
      << "[Keys]\n1=VolumeUp\n2=Play\n3=Stop\n4=Mystery\n6=play\n";
  HostDialog dialog;
  ASSERT_TRUE(dialog.Create());
  CVarnexX varnex;
  ASSERT_TRUE(varnex.CreateAtRunTime(dialog.GetSafeHwnd()));

  std::int64_t now = 0;
  std::vector<std::string> ran;
  auto record = [&](const char* name) { return [&ran, name] { ran.emplace_back(name); }; };
  KeyDispatcher dispatcher(
      varnex, {"VolumeUp", "VolumeDown"},
      {{"VolumeUp", record("VolumeUp")}, {"Play", record("Play")}, {"Stop", record("Stop")}},
      [&] { return now; });

  const struct {
    const char* what;
    std::int64_t now;
    SHORT key;
    const char* runs;  // null: nothing runs
  } steps[] = {
      {"the first key after start passes", 1000, 2, "Play"},
      {"same key, same second", 1000, 2, nullptr},
      {"same key, next second", 1001, 2, nullptr},
      {"same key, the second but one", 1002, 2, "Play"},
      {"a repeatable name, at once", 1002, 1, "VolumeUp"},
      {"and again, held down", 1002, 1, "VolumeUp"},
      {"the repeatable name left the guard alone", 1002, 2, nullptr},
      {"another key", 1002, 3, "Stop"},
      {"another key came in between", 1002, 2, "Play"},
      {"a name without a command", 1002, 4, nullptr},
      {"names compare exactly", 1002, 6, nullptr},
      {"an unmapped key", 1002, 5, nullptr},
      {"the unmapped key updated the guard", 1002, 2, "Play"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    ran.clear();
    now = step.now;
    dispatcher.OnKeyPress(step.key);
    EXPECT_EQ(ran, step.runs == nullptr ? std::vector<std::string>{}
                                        : std::vector<std::string>{step.runs});
  }
  EXPECT_EQ(dispatcher.Guard().LastKey(), 2);
  EXPECT_EQ(dispatcher.Guard().LastTime(), 1002);

  // A name without a command updates the guard too: when the user's map
  // then gives that code a known name, the same code right afterwards is
  // still ignored, and passes from the second but one on.
  now = 1010;
  dispatcher.OnKeyPress(4);
  EXPECT_EQ(dispatcher.Guard().LastKey(), 4);
  std::ofstream(SettingsFile("VarnexRemote.ini")) << "[Keys]\n4=Play\n";
  ran.clear();
  dispatcher.OnKeyPress(4);
  EXPECT_TRUE(ran.empty());
  now = 1012;
  dispatcher.OnKeyPress(4);
  EXPECT_EQ(ran, std::vector<std::string>{"Play"});
}

}  // namespace
