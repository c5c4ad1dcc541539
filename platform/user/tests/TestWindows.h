#pragma once
// Test support: windows whose procedure is a lambda, and a message pump with
// a deadline, so that no event-loop test can hang.

#include <chrono>
#include <functional>

#include "platform/user/User.h"

namespace user_test {

using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Registers the test class (windows without a handler use DefWindowProcA).
void RegisterTestClass(const char* className = "VarnexTestWindow");

// A window of class "VarnexTestWindow" on the calling thread whose procedure
// is `handler` (DefWindowProcA when empty).
HWND MakeWindow(Handler handler, HWND parent = nullptr, DWORD style = 0, const char* caption = "",
                const char* className = "VarnexTestWindow");

// Handles messages of the calling thread until `done` holds or `timeout`
// has passed; returns `done()`.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace user_test
