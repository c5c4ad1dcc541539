#pragma once
// Test support: waiting for something another thread or process brings
// about, without a fixed sleep.

#include <chrono>
#include <functional>

namespace testing_env {

// Asks `predicate` every `interval` until it holds or `timeout` has passed;
// whether it held. It is asked once more at the deadline. A predicate that
// starts a process wants a longer interval than one that reads memory.
bool WaitUntil(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = std::chrono::seconds(20),
               std::chrono::milliseconds interval = std::chrono::milliseconds(5));

}  // namespace testing_env
