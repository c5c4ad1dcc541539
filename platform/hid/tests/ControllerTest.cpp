// The controller's contract with the simulation behind it: enumeration and
// its merge order, change notifications, claiming by match, reading threads
// and releasing.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "platform/hid/Controller.h"
#include "platform/hid/SimulatedBackend.h"

namespace {

using namespace std::chrono_literals;

// Matches on the product id alone; vendor and report length are not looked at.
bool IsIow24(const hid::Device& device) {
  return device.ProductID() == 0x1501;
}

// Collects what the data handler receives on the reading thread; the mutex keeps the test thread's
// Get from racing it, and Get returns a copy so comparisons run unlocked.
struct Received {
  std::mutex mutex;
  std::vector<std::vector<BYTE>> reports;  // report id, then Size data bytes

  // Stores the id byte, then exactly size data bytes, so a report delivered as {0x0C} is kept as
  // {0x0C} with zero data bytes, though the handler's buffer is longer.
  void Add(BYTE id, const BYTE* data, WORD size) {
    std::lock_guard lock(mutex);
    std::vector<BYTE> report{id};
    report.insert(report.end(), data, data + size);
    reports.push_back(report);
  }
  std::vector<std::vector<BYTE>> Get() {
    std::lock_guard lock(mutex);
    return reports;
  }
};

// Two simulations behind one controller, first before second; with Immediate notifications the
// handler runs inside the call that caused the change, so counts can be checked right after
// AddDevice or RemoveDevice.
class ControllerTest : public ::testing::Test {
 protected:
  std::shared_ptr<hid::SimulatedBackend> first = std::make_shared<hid::SimulatedBackend>();
  std::shared_ptr<hid::SimulatedBackend> second = std::make_shared<hid::SimulatedBackend>();

  // The order of the backend list fixes the order in which devices are enumerated and offered for
  // claiming.
  std::unique_ptr<hid::Controller> MakeController() {
    return std::move(
        hid::Controller::Create({{first, second}, hid::Notifications::Immediate}).Value());
  }
};

TEST_F(ControllerTest, InstallingTheHandlerCallsItOnlyWhenDevicesArePresent) {
  auto empty = MakeController();
  int calls = 0;
  empty->SetOnDeviceChange([&](hid::Controller&) { ++calls; });
  EXPECT_EQ(calls, 0);
  // Released before the device is added: its handler shares `calls`, and with Immediate
  // notifications it would count the add.
  empty.reset();

  first->AddDevice(0x07C0, 0x1501, 8);
  auto controller = MakeController();
  controller->SetOnDeviceChange([&](hid::Controller&) { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(controller->Count(), 1u);
}

TEST_F(ControllerTest, NotificationsCallTheHandlerOnChangesOrWhenForced) {
  auto controller = MakeController();
  int calls = 0;
  controller->SetOnDeviceChange([&](hid::Controller&) { ++calls; });
  const std::string path = first->AddDevice(0x07C0, 0x1501, 8);
  EXPECT_EQ(calls, 1);
  controller->DeviceChange(false);  // nothing added or removed
  EXPECT_EQ(calls, 1);
  first->RaiseDeviceChange();  // forced
  EXPECT_EQ(calls, 2);
  first->RemoveDevice(path);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(controller->Count(), 0u);
}

// Devices go into the second backend first, so finding the first backend's display first shows
// that backend order decides, not the order of adding.
TEST_F(ControllerTest, ClaimWalksBackendsInOrderAndClosesDevicesThatDoNotMatch) {
  const std::string later = second->AddDevice(0x07C0, 0x1501, 8);
  const std::string other = first->AddDevice(0x1234, 0x0001, 8);
  const std::string display = first->AddDevice(0x07C0, 0x1501, 8);
  auto controller = MakeController();
  controller->SetOnDeviceChange([](hid::Controller&) {});

  hid::Device* slot = nullptr;
  std::vector<std::string> asked;
  // The match is asked per candidate and stops at the first yes; `asked` shows the second
  // backend's display was never asked, and OpenHandles shows the rejected device was closed again.
  ASSERT_TRUE(controller->CheckOutByMatch(slot, [&](const hid::Device& device) {
    asked.push_back(device.Path());
    return IsIow24(device);
  }));
  EXPECT_EQ(slot->Path(), display);
  EXPECT_EQ(asked, (std::vector<std::string>{other, display}));
  EXPECT_EQ(first->OpenHandles(other), 0);
  EXPECT_EQ(first->OpenHandles(display), 1);

  // The claimed device is skipped; the next display comes from the second
  // backend; then none is left.
  hid::Device* next = nullptr;
  ASSERT_TRUE(controller->CheckOutByMatch(next, IsIow24));
  EXPECT_EQ(next->Path(), later);
  hid::Device* none = nullptr;
  EXPECT_FALSE(controller->CheckOutByMatch(none, IsIow24));
  EXPECT_EQ(none, nullptr);
}

// The driver serves one open at a time: a device the owner does not claim
// (another one is held already, or it does not match) must not stay open,
// or no other program could take it. Claiming it later opens it again.
TEST_F(ControllerTest, DevicesTheHandlerDoesNotClaimAreClosedOnceItReturns) {
  const std::string held = first->AddDevice(0x07C0, 0x1501, 8);
  const std::string other = first->AddDevice(0x1234, 0x0001, 8);
  auto controller = MakeController();
  hid::Device* slot = nullptr;
  // The handler first gives back an unplugged claim, then claims while the slot is empty; this
  // order lets one removal notification hand the slot straight to the late display.
  controller->SetOnDeviceChange([&](hid::Controller& sender) {
    if (slot != nullptr && !slot->IsPluggedIn()) {
      sender.CheckIn(slot);
    }
    if (slot == nullptr) {
      sender.CheckOutByMatch(slot, IsIow24);
    }
  });
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(first->OpenHandles(held), 1);
  EXPECT_EQ(first->OpenHandles(other), 0);

  // A display that comes while one is held is identified, then closed.
  const std::string late = second->AddDevice(0x07C0, 0x1501, 8);
  // Count covers every listed device, claimed or not; only the claimed one keeps a handle open.
  EXPECT_EQ(controller->Count(), 3u);
  EXPECT_EQ(second->OpenHandles(late), 0);
  EXPECT_EQ(first->OpenHandles(held), 1);

  // The held one goes; the late one is claimed and open again.
  first->RemoveDevice(held);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->Path(), late);
  EXPECT_EQ(second->OpenHandles(late), 1);
  DWORD written = 0;
  const BYTE report[8] = {0x0C, 0x01};
  // A write through the reopened handle shows it works, not only that it is counted.
  EXPECT_TRUE(slot->WriteFile(report, 8, &written));
  // The non-matching device stayed closed through every notification.
  EXPECT_EQ(first->OpenHandles(other), 0);
}

TEST_F(ControllerTest, ClaimedDeviceReadsUntilCheckedInAndCanBeClaimedAgain) {
  const std::string path = first->AddDevice(0x07C0, 0x1501, 8);
  auto controller = MakeController();
  Received received;
  controller->SetOnDeviceChange([](hid::Controller&) {});
  controller->SetOnDeviceData([&](hid::Device&, BYTE id, const BYTE* data, WORD size) {
    received.Add(id, data, size);
    // Data holds the rest of the 8-byte buffer, cleared, whatever the count.
    EXPECT_EQ(data[6], 0);
  });

  hid::Device* slot = nullptr;
  ASSERT_TRUE(controller->CheckOutByMatch(slot, IsIow24));
  // The one-byte report checks that size counts only the bytes after the id, here none.
  ASSERT_TRUE(first->DeliverInput(path, {0x0C, 0x35, 0x5E, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(first->DeliverInput(path, {0x0C}));
  // The comparison needs both reports to have reached the handler before it runs, which this wait
  // provides.
  ASSERT_TRUE(first->WaitInputHandled(path, 5s));
  EXPECT_EQ(received.Get(),
            (std::vector<std::vector<BYTE>>{{0x0C, 0x35, 0x5E, 0, 0, 0, 0, 0}, {0x0C}}));

  controller->CheckIn(slot);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(first->OpenHandles(path), 0);
  EXPECT_EQ(controller->Count(), 1u);  // still plugged in: claimable again
  // Input delivered while nothing is claimed must not reach the handler; the short sleep gives a
  // reading thread time to show it would.
  first->DeliverInput(path, {0x0C, 1});
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(received.Get().size(), 2u);

  ASSERT_TRUE(controller->CheckOutByMatch(slot, IsIow24));
  EXPECT_EQ(first->OpenHandles(path), 1);
  ASSERT_TRUE(first->WaitInputHandled(path, 5s));
  // The report delivered while checked in was kept and is read after the new claim, making the
  // third.
  EXPECT_EQ(received.Get().size(), 3u);
}

TEST_F(ControllerTest, ReadingStartsWhenTheDataHandlerIsInstalledAfterTheClaim) {
  const std::string path = first->AddDevice(0x07C0, 0x1501, 8);
  auto controller = MakeController();
  controller->SetOnDeviceChange([](hid::Controller&) {});
  hid::Device* slot = nullptr;
  ASSERT_TRUE(controller->CheckOutByMatch(slot, IsIow24));
  // The report arrives before any data handler exists and must still be read once one is
  // installed.
  first->DeliverInput(path, {0x0C, 2});
  Received received;
  controller->SetOnDeviceData(
      [&](hid::Device&, BYTE id, const BYTE* data, WORD size) { received.Add(id, data, size); });
  ASSERT_TRUE(first->WaitInputHandled(path, 5s));
  EXPECT_EQ(received.Get().size(), 1u);
}

TEST_F(ControllerTest, UnpluggedClaimedDeviceStaysListedUntilCheckedIn) {
  const std::string path = first->AddDevice(0x07C0, 0x1501, 8);
  auto controller = MakeController();
  hid::Device* slot = nullptr;
  bool pluggedAtNotification = true;
  // Records the plug state seen inside the removal's notification, proving IsPluggedIn is already
  // false there.
  controller->SetOnDeviceChange([&](hid::Controller&) {
    if (slot != nullptr) {
      pluggedAtNotification = slot->IsPluggedIn();
    }
  });
  controller->SetOnDeviceData([](hid::Device&, BYTE, const BYTE*, WORD) {});
  ASSERT_TRUE(controller->CheckOutByMatch(slot, IsIow24));
  // Starts at a value no write sets, so the check below shows the write assigned it.
  DWORD written = 99;
  const BYTE report[8] = {0x0C, 0x01};
  EXPECT_TRUE(slot->WriteFile(report, 8, &written));
  EXPECT_EQ(written, 8u);

  first->RemoveDevice(path);
  EXPECT_FALSE(pluggedAtNotification);
  EXPECT_FALSE(slot->WriteFile(report, 8, &written));
  // The failed write sets written to zero rather than leaving the earlier 8.
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(controller->Count(), 1u);
  controller->CheckIn(slot);
  EXPECT_EQ(controller->Count(), 0u);

  // Plugged in again it is a new device.
  const std::string again = first->AddDevice(0x07C0, 0x1501, 8);
  ASSERT_TRUE(controller->CheckOutByMatch(slot, IsIow24));
  EXPECT_EQ(slot->Path(), again);
  // One entry for the two writes to the old device: the failed one after the unplug left none.
  EXPECT_EQ(first->Reports().size(), 1u);
}

TEST_F(ControllerTest, DestroyingTheControllerStopsReadingAndChangeReports) {
  const std::string path = first->AddDevice(0x07C0, 0x1501, 8);
  // Atomic because the data handler would run on a reading thread; changes is bumped on the test
  // thread by Immediate notifications.
  std::atomic<int> reports{0};
  int changes = 0;
  {
    auto controller = MakeController();
    controller->SetOnDeviceChange([&](hid::Controller&) { ++changes; });
    controller->SetOnDeviceData([&](hid::Device&, BYTE, const BYTE*, WORD) { ++reports; });
    hid::Device* slot = nullptr;
    ASSERT_TRUE(controller->CheckOutByMatch(slot, IsIow24));
  }
  // Leaving the scope closed the claimed handle.
  EXPECT_EQ(first->OpenHandles(path), 0);
  first->DeliverInput(path, {0x0C});
  first->AddDevice(0x07C0, 0x1500, 8);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(reports.load(), 0);
  // The later input and the new device reach no handler: changes holds just the one call the
  // install made for the present device.
  EXPECT_EQ(changes, 1);
}

}  // namespace
