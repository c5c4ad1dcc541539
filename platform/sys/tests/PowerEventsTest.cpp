// Sleep and wake notifications over a private message bus that stands in for
// the system bus, with a stand-in for logind that answers Inhibit and emits
// PrepareForSleep.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/PowerEvents.h"
#include "platform/sys/tests/FakeLogind.h"
#include "testing/TestEnv.h"

namespace {

using namespace sys_test;

TEST(PowerEvents, SleepAndWakeReachTheHandler) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Up()) << "dbus-daemon did not start";
  setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.Address().c_str(), 1);
  FakeLogind logind(bus.Address());
  ASSERT_TRUE(logind.Ok());

  std::mutex mutex;
  std::vector<bool> events;
  std::vector<bool> heldDuringHandler;
  {
    sys::PowerEvents power([&](bool suspending) {
      const bool held = !logind.LatestReleased();
      std::lock_guard lock(mutex);
      events.push_back(suspending);
      heldDuringHandler.push_back(held);
    });
    ASSERT_TRUE(power.Listening());
    auto count = [&] {
      std::lock_guard lock(mutex);
      return events.size();
    };

    // A delay lock is taken first, so sleep waits for the handler.
    ASSERT_TRUE(WaitUntil([&] { return logind.InhibitCalls() == 1; }));
    EXPECT_EQ(logind.LastInhibit(), "sleep/delay");

    logind.Emit(true);
    ASSERT_TRUE(WaitUntil([&] { return count() == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return logind.LatestReleased(); }))
        << "after the handler returned, sleep may go on";

    logind.Emit(false);
    ASSERT_TRUE(WaitUntil([&] { return count() == 2; }));
    EXPECT_TRUE(WaitUntil([&] { return logind.InhibitCalls() == 2; }))
        << "after waking the lock is taken again";
  }
  EXPECT_EQ(events, (std::vector<bool>{true, false}));
  ASSERT_FALSE(heldDuringHandler.empty());
  EXPECT_TRUE(heldDuringHandler[0]) << "sleep waited while the handler ran";
  // The bus may still hold its copy of the lock for a moment.
  EXPECT_TRUE(WaitUntil([&] { return logind.LatestReleased(); }))
      << "the lock ends with the source";
}

TEST(PowerEvents, NoSystemBusIsSilent) {
  const auto missing = testing_env::MakeDir("nobus") / "socket";
  setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + missing.string()).c_str(), 1);
  bool called = false;
  sys::PowerEvents power([&](bool) { called = true; });
  EXPECT_FALSE(power.Listening());
  EXPECT_FALSE(called);
}

}  // namespace
