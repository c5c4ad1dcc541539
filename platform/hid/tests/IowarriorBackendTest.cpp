// The IO-Warrior backend's own logic over a fake set of driver nodes: what
// IOW_GETINFO yields, nodes held by another program (retried by the HID
// layer's busy policy), nodes the user may not open, and enumeration of
// nodes that come, go and come back under the same name.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/hid/BusyRetryBackend.h"
#include "platform/hid/Controller.h"
#include "platform/hid/internal/IowarriorBackend.h"
#include "platform/hid/internal/IowarriorInfo.h"
#include "platform/hid/tests/MessagePump.h"
#include "testing/TestEnv.h"

namespace {

using namespace std::chrono_literals;

// Shares its gone flag with the FakeNodes entry that opened it, so setting the flag unplugs every
// handle opened with it; reads never carry data, only Timeout until gone.
class FakeHandle : public hid::DeviceHandle {
 public:
  explicit FakeHandle(std::shared_ptr<std::atomic<bool>> gone) : m_gone(std::move(gone)) {}
  bool Write(std::span<const BYTE> report, DWORD& written) override {
    // Reports every byte written while present and zero once gone, failing the write.
    written = m_gone->load() ? 0 : static_cast<DWORD>(report.size());
    return !m_gone->load();
  }
  hid::ReadResult Read(std::span<BYTE>, int, std::chrono::milliseconds) override {
    return {m_gone->load() ? hid::ReadStatus::Gone : hid::ReadStatus::Timeout, 0};
  }
  bool Connected() const override { return !m_gone->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> m_gone;
};

// Nodes whose open result the test sets; counts the opens.
class FakeNodes : public hid::IowarriorNodes {
 public:
  // By default an open succeeds with a display identity of 8-byte input reports; a nonzero error
  // makes Open fail with that errno.
  struct Node {
    int error = 0;
    hid::DeviceInfo info{0x07C0, 0x1501, 8};
    // Giving a node a new pointer leaves handles already open on the old flag and gives later
    // opens a fresh one; this is how a replug under the same name is staged.
    std::shared_ptr<std::atomic<bool>> gone = std::make_shared<std::atomic<bool>>(false);
  };

  // std::map yields the paths in sorted order.
  std::vector<std::string> List() override {
    std::lock_guard lock(mutex);
    std::vector<std::string> paths;
    for (const auto& [path, node] : nodes) {
      paths.push_back(path);
    }
    return paths;
  }
  // Counts every call, failed or not; an unknown path fails with ENOENT, a set error fails with
  // it, and neither gives a handle.
  Opened Open(const std::string& path) override {
    std::lock_guard lock(mutex);
    ++opens;
    auto found = nodes.find(path);
    if (found == nodes.end()) {
      return {ENOENT, {}, nullptr};
    }
    if (found->second.error != 0) {
      return {found->second.error, {}, nullptr};
    }
    return {0, found->second.info, std::make_unique<FakeHandle>(found->second.gone)};
  }

  // Taken by List and Open; tests that change nodes while another thread may list or open them
  // take it too.
  std::mutex mutex;
  std::map<std::string, Node> nodes;
  int opens = 0;
};

TEST(IowarriorInfoTest, DecodesTheIdentityTheDriverReports) {
  // _IOR builds the request number from the struct's size, so pinning it here catches any change
  // to the 40-byte layout.
  EXPECT_EQ(hid::kIowGetInfo, 0x8028C003ul);
  struct Case {
    const char* name;
    std::uint32_t vendor, product, interface, reportSize;
    WORD wantVendor, wantProduct, wantLength;
  };
  // Each row gives raw driver values and the identity expected back: the pin interface and ids
  // past 16 bits decode to the zero identity, and a packet size past 16 bits is clamped to 0xFFFF
  // instead of wrapping.
  const Case cases[] = {
      {"special-mode interface", 0x07C0, 0x1501, 1, 8, 0x07C0, 0x1501, 8},
      {"IO-Warrior 40 special modes, short reports", 0x07C0, 0x1500, 1, 4, 0x07C0, 0x1500, 4},
      {"pin interface, even with 8-byte reports", 0x07C0, 0x1501, 0, 8, 0, 0, 0},
      {"ids past 16 bits", 0x107C0, 0x1501, 1, 8, 0, 0, 0},
      {"huge packet size", 0x07C0, 0x1501, 1, 0x123456, 0x07C0, 0x1501, 0xFFFF},
  };
  for (const Case& c : cases) {
    // Value-initialised, so every field not set below is zero.
    hid::IowarriorInfo raw{};
    raw.vendor = c.vendor;
    raw.product = c.product;
    raw.if_num = c.interface;
    raw.report_size = c.reportSize;
    const hid::DeviceInfo info = hid::DecodeIowarriorInfo(raw);
    EXPECT_EQ(info.vendorId, c.wantVendor) << c.name;
    EXPECT_EQ(info.productId, c.wantProduct) << c.name;
    EXPECT_EQ(info.inputReportByteLength, c.wantLength) << c.name;
  }
}

// The busy policy over the driver's nodes: the backend's own watcher and the
// retrier of busy nodes.
std::shared_ptr<hid::BusyRetryBackend> RetryingBackend(std::unique_ptr<FakeNodes> nodes) {
  // Tests call only the wrapper, so Busy answers and retries come from its policy on top of the
  // IO-Warrior backend.
  return std::make_shared<hid::BusyRetryBackend>(
      std::make_shared<hid::IowarriorBackend>(std::move(nodes)));
}

TEST(IowarriorBackendTest, BusyNodeIsRetriedAndKeptOpenOnceFree) {
  auto nodes = std::make_unique<FakeNodes>();
  FakeNodes& fake = *nodes;
  fake.nodes["/dev/usb/iowarrior1"].error = EBUSY;
  auto backend = RetryingBackend(std::move(nodes));

  EXPECT_EQ(backend->PresentPaths(), std::vector<std::string>{"/dev/usb/iowarrior1"});
  EXPECT_EQ(backend->Open("/dev/usb/iowarrior1").status, hid::OpenStatus::Busy);
  EXPECT_TRUE(backend->HasBusyDevices());
  // While the node still refuses, a retry reports no progress and the node stays on the busy list.
  EXPECT_FALSE(backend->RetryBusyDevices());

  fake.nodes["/dev/usb/iowarrior1"].error = 0;
  EXPECT_TRUE(backend->RetryBusyDevices());
  EXPECT_FALSE(backend->HasBusyDevices());
  // Taken after the successful retry, so any further open of the node would show as a higher
  // count.
  const int opensBefore = fake.opens;
  hid::OpenResult opened = backend->Open("/dev/usb/iowarrior1");
  EXPECT_EQ(opened.status, hid::OpenStatus::Opened);
  EXPECT_EQ(opened.info.productId, 0x1501);
  EXPECT_EQ(fake.opens, opensBefore) << "the handle opened by the retry is handed over";
}

TEST(IowarriorBackendTest, BusyNodeThatGoesAwayIsNoLongerRetried) {
  auto nodes = std::make_unique<FakeNodes>();
  FakeNodes& fake = *nodes;
  fake.nodes["/dev/usb/iowarrior0"].error = EBUSY;
  auto backend = RetryingBackend(std::move(nodes));
  EXPECT_EQ(backend->Open("/dev/usb/iowarrior0").status, hid::OpenStatus::Busy);
  // Listing again without the node forgets it as busy; an Open then meets ENOENT and reports
  // Failed, not Busy.
  fake.nodes.clear();
  EXPECT_TRUE(backend->PresentPaths().empty());
  EXPECT_FALSE(backend->HasBusyDevices());
  EXPECT_EQ(backend->Open("/dev/usb/iowarrior0").status, hid::OpenStatus::Failed);
}

TEST(IowarriorBackendTest, WatcherReportsABusyNodeOnceItOpens) {
  auto nodes = std::make_unique<FakeNodes>();
  FakeNodes& fake = *nodes;
  fake.nodes["/dev/usb/iowarrior1"].error = EBUSY;
  auto backend = RetryingBackend(std::move(nodes));
  ASSERT_EQ(backend->Open("/dev/usb/iowarrior1").status, hid::OpenStatus::Busy);

  std::mutex mutex;
  std::condition_variable changed;
  int reports = 0;
  // Watcher reports are never forced; each is counted under the mutex the test waits on.
  backend->StartWatching([&](bool forced) {
    EXPECT_FALSE(forced);
    std::lock_guard lock(mutex);
    ++reports;
    changed.notify_all();
  });
  std::unique_lock lock(mutex);
  // The node present when the watch begins is reported once.
  EXPECT_TRUE(changed.wait_for(lock, 10s, [&] { return reports == 1; }));
  // The test's lock is dropped so the callback can take it, and the node is changed under
  // fake.mutex because the watcher thread may be listing or opening it.
  lock.unlock();
  {
    std::lock_guard nodesLock(fake.mutex);
    fake.nodes["/dev/usb/iowarrior1"].error = 0;
  }
  lock.lock();
  // The node list did not change, so this second report comes from the retry succeeding.
  EXPECT_TRUE(changed.wait_for(lock, 10s, [&] { return reports == 2; }));
  EXPECT_EQ(backend->Open("/dev/usb/iowarrior1").status, hid::OpenStatus::Opened);
  lock.unlock();
  backend->StopWatching();
}

// Nothing else would tell a user why the display stays dark: a node that
// refuses the user is reported on standard error, once per node, with the
// fix; a node plugged in again is reported again.
TEST(IowarriorBackendTest, NodeTheUserMayNotOpenIsReportedOncePerNode) {
  // Each error runs on a fresh backend, so the first error's recorded reports cannot hide the
  // second's.
  for (const int error : {EACCES, EPERM}) {
    SCOPED_TRACE(error);
    auto nodes = std::make_unique<FakeNodes>();
    FakeNodes& fake = *nodes;
    fake.nodes["/dev/usb/iowarrior1"].error = error;
    fake.nodes["/dev/usb/iowarrior3"].error = error;
    hid::IowarriorBackend backend(std::move(nodes));

    ::testing::internal::CaptureStderr();
    // Three rounds of listing and opening two refused nodes must print one message per node, not
    // six.
    for (int round = 0; round < 3; ++round) {
      for (const std::string& path : backend.PresentPaths()) {
        EXPECT_EQ(backend.Open(path).status, hid::OpenStatus::Failed);
      }
    }
    std::string said = ::testing::internal::GetCapturedStderr();
    for (const char* node : {"/dev/usb/iowarrior1", "/dev/usb/iowarrior3"}) {
      // A second search past the first hit checks that the node's message appears only once.
      const std::size_t first = said.find(std::string("display module ") + node + ": ");
      ASSERT_NE(first, std::string::npos) << said;
      EXPECT_EQ(said.find(std::string("display module ") + node + ": ", first + 1),
                std::string::npos)
          << said;
    }
    // The message must carry the errno's text and both remedies: the udev rule and membership in
    // plugdev.
    EXPECT_NE(said.find(std::error_code(error, std::generic_category()).message()),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("60-varnex-iowarrior.rules"), std::string::npos) << said;
    EXPECT_NE(said.find("./dev install-udev"), std::string::npos) << said;
    EXPECT_NE(said.find("usermod -aG plugdev"), std::string::npos) << said;

    // Listing while the node is absent forgets its report, so the same path coming back is
    // reported again, while iowarrior3, present throughout, stays silent.
    fake.nodes.erase("/dev/usb/iowarrior1");
    backend.PresentPaths();
    fake.nodes["/dev/usb/iowarrior1"].error = error;
    ::testing::internal::CaptureStderr();
    for (int round = 0; round < 2; ++round) {
      for (const std::string& path : backend.PresentPaths()) {
        backend.Open(path);
      }
    }
    said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("/dev/usb/iowarrior1: "), std::string::npos) << said;
    EXPECT_EQ(said.find("/dev/usb/iowarrior3"), std::string::npos) << said;
  }
}

// What the message says of a real node: its owner, group and mode.
TEST(IowarriorBackendTest, DeniedMessageShowsWhoMayOpenTheNode) {
  const std::filesystem::path node = testing_env::MakeDir("usb") / "iowarrior0";
  // Writes one byte so the file exists before its permissions are narrowed to owner read only.
  std::ofstream(node).put('x');
  // A real node lets DeniedNodeMessage read owner, group and mode; the expected text ends with the
  // EACCES message.
  std::filesystem::permissions(node, std::filesystem::perms::owner_read);
  const std::string said = hid::DeniedNodeMessage(node.string(), EACCES);
  EXPECT_NE(said.find(node.string() + " ("), std::string::npos) << said;
  EXPECT_NE(said.find(", mode 0400): Permission denied."), std::string::npos) << said;
}

// A program taking the display over from another one: the node is held
// elsewhere when the controller starts, and once it is free the owner's
// change handler runs on the creating thread and can claim it.
TEST(IowarriorBackendTest, NodeFreedByAnotherProgramIsClaimedOnTheCreatingThread) {
  auto nodes = std::make_unique<FakeNodes>();
  FakeNodes& fake = *nodes;
  // Held elsewhere from the start, so the controller's first listing finds no device it can open.
  fake.nodes["/dev/usb/iowarrior0"].error = EBUSY;
  auto backend = RetryingBackend(std::move(nodes));
  auto made = hid::Controller::Create({{backend}, hid::Notifications::ThreadMessages});
  ASSERT_TRUE(made) << made.Error();
  hid::Controller& controller = **made;
  const std::thread::id creator = std::this_thread::get_id();
  hid::Device* slot = nullptr;
  int calls = 0;
  bool otherThread = false;
  // Claims whatever device it first finds, and records whether any call ran off the creating
  // thread.
  controller.SetOnDeviceChange([&](hid::Controller& sender) {
    ++calls;
    otherThread = otherThread || std::this_thread::get_id() != creator;
    if (slot == nullptr) {
      sender.CheckOutByMatch(slot, [](const hid::Device&) { return true; });
    }
  });
  EXPECT_EQ(calls, 0) << "a busy node is not in the list";
  // The forced first notification arrives through the pump and finds nothing to claim.
  ASSERT_TRUE(hid_test::PumpUntil([&] { return calls == 1; })) << "the first notification";
  EXPECT_EQ(slot, nullptr);
  EXPECT_TRUE(backend->HasBusyDevices());

  {
    // Freeing the node under fake.mutex lets the retrier's open succeed; the claim then comes from
    // a notification pumped on this thread.
    std::lock_guard lock(fake.mutex);
    fake.nodes["/dev/usb/iowarrior0"].error = 0;
  }
  ASSERT_TRUE(hid_test::PumpUntil([&] { return slot != nullptr; }));
  EXPECT_FALSE(otherThread);
  EXPECT_EQ(slot->Path(), "/dev/usb/iowarrior0");
  EXPECT_FALSE(backend->HasBusyDevices());
  DWORD written = 0;
  const BYTE report[8] = {0x0C, 0x01};
  EXPECT_TRUE(slot->WriteFile(report, 8, &written));
  EXPECT_EQ(written, 8u);
  controller.CheckIn(slot);
}

TEST(IowarriorBackendTest, ControllerSeesNodesComeGoAndComeBackUnderTheSameName) {
  auto nodes = std::make_unique<FakeNodes>();
  FakeNodes& fake = *nodes;
  // A plain IowarriorBackend without the retrier; the test feeds changes by calling
  // DeviceChange(false) itself.
  auto backend = std::make_shared<hid::IowarriorBackend>(std::move(nodes));
  auto made = hid::Controller::Create({{backend}, hid::Notifications::Immediate});
  ASSERT_TRUE(made) << made.Error();
  hid::Controller& controller = **made;
  int changes = 0;
  controller.SetOnDeviceChange([&](hid::Controller&) { ++changes; });
  // No nodes yet, so installing the handler makes no call.
  EXPECT_EQ(changes, 0);

  {
    std::lock_guard lock(fake.mutex);
    // iowarrior0 reports 4-byte input while iowarrior1 keeps the default 8, so the match below
    // picks iowarrior1.
    fake.nodes["/dev/usb/iowarrior0"].info = {0x07C0, 0x1501, 4};
    // operator[] alone creates the node with default values.
    fake.nodes["/dev/usb/iowarrior1"];
  }
  controller.DeviceChange(false);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(controller.Count(), 2u);
  hid::Device* slot = nullptr;
  ASSERT_TRUE(controller.CheckOutByMatch(
      slot, [](const hid::Device& device) { return device.InputReportByteLength() == 8; }));
  EXPECT_EQ(slot->Path(), "/dev/usb/iowarrior1");

  // Unplugged and plugged in again before anyone looked: the node has the
  // same name, but the open descriptor belongs to the old chip.
  {
    std::lock_guard lock(fake.mutex);
    // The old flag is set so the open handle fails, and later opens get a new one; the path list
    // is unchanged, so only the handle's state tells the controller the device went away.
    fake.nodes["/dev/usb/iowarrior1"].gone->store(true);
    fake.nodes["/dev/usb/iowarrior1"].gone = std::make_shared<std::atomic<bool>>(false);
  }
  controller.DeviceChange(false);
  EXPECT_EQ(changes, 2);
  // The claim is marked unplugged even though a node of the same name is still listed.
  EXPECT_FALSE(slot->IsPluggedIn());
  controller.CheckIn(slot);
  // Claiming again opens the node afresh, getting a handle on the new flag, so the write succeeds.
  ASSERT_TRUE(controller.CheckOutByMatch(
      slot, [](const hid::Device& device) { return device.InputReportByteLength() == 8; }));
  EXPECT_TRUE(slot->IsPluggedIn());
  DWORD written = 0;
  const BYTE report[8] = {0x04, 0x01};
  EXPECT_TRUE(slot->WriteFile(report, 8, &written));

  {
    std::lock_guard lock(fake.mutex);
    fake.nodes.clear();
  }
  controller.DeviceChange(false);
  EXPECT_EQ(changes, 3);
  // With every node gone the claimed device is unplugged, yet stays counted until checked in.
  EXPECT_FALSE(slot->IsPluggedIn());
  controller.CheckIn(slot);
  EXPECT_EQ(controller.Count(), 0u);
}

}  // namespace
