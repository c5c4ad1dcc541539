// Ctrl-C and SIGTERM reach a program as close requests to its window.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

#include "platform/user/Interrupts.h"
#include "platform/user/User.h"
#include "platform/user/tests/TestWindows.h"

using namespace user;

namespace {

// Catching the signals changes the whole process, so each case runs in a
// child of its own.
int CountClosesOfBothSignals() {
  if (!CatchInterrupts()) {
    return 10;
  }
  // A signal before any window listens is kept for the first one.
  std::raise(SIGINT);
  int closes = 0;
  HWND window = user_test::MakeWindow([&](HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg == WM_CLOSE) {
      ++closes;
      return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
  });
  if (window == nullptr) {
    return 11;
  }
  const InterruptWatch watch(window);
  const auto timeout = std::chrono::seconds(5);
  if (!user_test::PumpUntil([&] { return closes == 1; }, timeout)) {
    return 12;
  }
  std::raise(SIGTERM);
  if (!user_test::PumpUntil([&] { return closes == 2; }, timeout)) {
    return 13;
  }
  return 0;
}

}  // namespace

TEST(InterruptsDeathTest, EitherSignalBecomesOneCloseRequestEvenBeforeTheWindowListens) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(CountClosesOfBothSignals()), testing::ExitedWithCode(0), "");
}
