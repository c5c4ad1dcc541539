#pragma once
// Test support: a modal window (a dialog, a property sheet) runs on the
// test's thread while a second thread works it, as a person would.

#include <functional>

#include "platform/Types.h"

namespace testing_env {

// Runs `show`, which shows a modal top-level window captioned `caption` and
// returns once it has closed, while `drive` works that window from a second
// thread. A window that does not appear, or that `drive` leaves open, is a
// test failure; the window is then closed so that `show` returns.
void DriveModal(const char* caption, const std::function<void(HWND)>& drive,
                const std::function<void()>& show);

}  // namespace testing_env
