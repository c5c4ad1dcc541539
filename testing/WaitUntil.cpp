/*
 * Polls a predicate, sleeping between tries, until it holds or a deadline passes.
 */
#include "testing/WaitUntil.h"

#include <thread>

namespace testing_env {

bool WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval) {
  // The steady clock keeps changes to the wall clock from stretching or cutting the wait.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (predicate()) {
      return true;
    }
    std::this_thread::sleep_for(interval);
  }
  return predicate();
}

}  // namespace testing_env
