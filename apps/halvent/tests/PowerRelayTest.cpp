// Sleep and wake from logind reach Halvent's window as power broadcasts, and
// sleep waits until the window has handled the suspend broadcast.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "apps/halvent/PowerRelay.h"
#include "platform/sys/tests/FakeLogind.h"
#include "platform/user/User.h"

namespace halvent {
namespace {

std::vector<WPARAM> g_broadcasts;

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == user::WM_POWERBROADCAST) {
    g_broadcasts.push_back(wParam);
    return 1;
  }
  return user::DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Handles this thread's messages until `done` holds (or a deadline passes).
template <typename F>
bool PumpUntil(F done) {
  return sys_test::WaitUntil([&] {
    user::MSG msg{};
    while (user::PeekMessageA(&msg, nullptr, 0, 0, user::PM_REMOVE)) {
      user::DispatchMessageA(&msg);
    }
    return done();
  });
}

TEST(PowerRelay, SleepWaitsForTheWindowAndWakingFollows) {
  sys_test::PrivateBus bus;
  ASSERT_TRUE(bus.Up()) << "dbus-daemon did not start";
  setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.Address().c_str(), 1);
  sys_test::FakeLogind logind(bus.Address());
  ASSERT_TRUE(logind.Ok());

  user::WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "PowerRecorder";
  ASSERT_NE(user::RegisterClassA(&wc), 0);
  const HWND window = user::CreateWindowExA(0, "PowerRecorder", "", 0, 0, 0, 1, 1,
                                            user::HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  {
    PowerRelay relay(window);
    ASSERT_TRUE(sys_test::WaitUntil([&] { return logind.InhibitCalls() == 1; }));

    logind.Emit(true);
    ASSERT_TRUE(PumpUntil([] { return g_broadcasts.size() == 1; }));
    EXPECT_EQ(g_broadcasts[0], user::PBT_APMSUSPEND);
    // The window took the message, but has not said it is done: sleep waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(logind.LatestReleased());
    relay.Handled();
    EXPECT_TRUE(sys_test::WaitUntil([&] { return logind.LatestReleased(); }));

    logind.Emit(false);
    ASSERT_TRUE(PumpUntil([] { return g_broadcasts.size() == 2; }));
    EXPECT_EQ(g_broadcasts[1], user::PBT_APMRESUMESUSPEND);
    relay.Handled();

    // A suspend that is never handled does not keep the relay from stopping.
    ASSERT_TRUE(sys_test::WaitUntil([&] { return logind.InhibitCalls() == 2; }));
    logind.Emit(true);
    ASSERT_TRUE(PumpUntil([] { return g_broadcasts.size() == 3; }));
  }
  EXPECT_TRUE(sys_test::WaitUntil([&] { return logind.LatestReleased(); }));
  user::DestroyWindow(window);
}

}  // namespace
}  // namespace halvent
