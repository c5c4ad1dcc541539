// Change notifications through the creating thread's messages: the first,
// forced notification after construction, and reports raised on other
// threads arriving on the creating one.

#include <gtest/gtest.h>

#include <thread>

#include "platform/hid/Controller.h"
#include "platform/hid/SimulatedBackend.h"
#include "platform/hid/tests/MessagePump.h"

namespace {

using hid_test::PumpPending;
using hid_test::PumpUntil;

TEST(ControllerMessagesTest, FirstNotificationComesWhenTheThreadHandlesItsMessages) {
  auto sim = std::make_shared<hid::SimulatedBackend>();
  sim->AddDevice(0x07C0, 0x1501, 8);
  // In this mode change reports wait in the creating thread's messages, so the handler sees them
  // only while the test pumps.
  auto made = hid::Controller::Create({{sim}, hid::Notifications::ThreadMessages});
  ASSERT_TRUE(made) << made.Error();
  hid::Controller& controller = **made;
  int calls = 0;
  controller.SetOnDeviceChange([&](hid::Controller&) { ++calls; });
  EXPECT_EQ(calls, 1) << "at once: the present device is new";
  ASSERT_TRUE(PumpUntil([&] { return calls == 2; })) << "forced, although nothing changed";
  // Draining what is left proves the forced report came once: a second post would push calls to 3.
  PumpPending();
  EXPECT_EQ(calls, 2);
}

TEST(ControllerMessagesTest, ChangesFromOtherThreadsAreHandledOnTheCreatingThread) {
  auto sim = std::make_shared<hid::SimulatedBackend>();
  auto made = hid::Controller::Create({{sim}, hid::Notifications::ThreadMessages});
  ASSERT_TRUE(made) << made.Error();
  hid::Controller& controller = **made;
  std::vector<std::thread::id> ranOn;
  controller.SetOnDeviceChange(
      [&](hid::Controller&) { ranOn.push_back(std::this_thread::get_id()); });
  // No device is present, so the install makes no call; the forced first report is awaited here so
  // the counts below see only the real changes.
  PumpUntil([&] { return ranOn.size() == 1; });

  std::string path;
  // join lets the add finish on the other thread before anything is checked, so the unchanged size
  // shows its report was queued rather than handled there.
  std::thread([&] { path = sim->AddDevice(0x07C0, 0x1501, 8); }).join();
  EXPECT_EQ(ranOn.size(), 1u) << "nothing runs before the thread handles its messages";
  ASSERT_TRUE(PumpUntil([&] { return ranOn.size() == 2; }));
  EXPECT_EQ(controller.Count(), 1u);

  std::thread([&] { sim->RemoveDevice(path); }).join();
  ASSERT_TRUE(PumpUntil([&] { return ranOn.size() == 3; }));
  EXPECT_EQ(controller.Count(), 0u);
  // All three entries, from the forced report and both changes, must carry the test thread's id.
  for (const auto& id : ranOn) {
    EXPECT_EQ(id, std::this_thread::get_id());
  }
}

}  // namespace
