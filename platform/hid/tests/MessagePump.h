#pragma once
// Test support: handles the calling thread's messages until a condition
// holds or a deadline passes, so that no notification test can hang.

#include <chrono>
#include <functional>
#include <thread>

#include "platform/user/Messages.h"
#include "platform/user/User.h"

namespace hid_test {

inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  user::MSG msg{};
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    if (user::PeekMessageA(&msg, nullptr, 0, 0, user::PM_REMOVE)) {
      user::DispatchMessageA(&msg);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return true;
}

// Handles every message that is waiting now.
inline void PumpPending() {
  user::MSG msg{};
  while (user::PeekMessageA(&msg, nullptr, 0, 0, user::PM_REMOVE)) {
    user::DispatchMessageA(&msg);
  }
}

}  // namespace hid_test
