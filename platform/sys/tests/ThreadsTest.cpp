// Threads and events: waits that end on the signal or on the time limit,
// the two reset kinds, the thread handle signalled at the thread's end, and
// the raised priority.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

#include "platform/sys/Threads.h"

namespace {

using Clock = std::chrono::steady_clock;

// The manual event is created unsignalled and the automatic one signalled (third argument), so
// each half of the test starts from the state it needs.
TEST(ThreadsTest, EventsResetManuallyOrByTheWaitTheyRelease) {
  const sys::HANDLE manual = sys::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  const sys::HANDLE automatic = sys::CreateEventA(nullptr, FALSE, TRUE, nullptr);
  ASSERT_NE(manual, nullptr);
  ASSERT_NE(automatic, nullptr);

  const auto before = Clock::now();
  // An unsignalled event with a 50 ms limit must time out, and the clock check makes sure the wait
  // did not return early.
  EXPECT_EQ(sys::WaitForSingleObject(manual, 50), sys::WAIT_TIMEOUT);
  EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(50));
  sys::SetEvent(manual);
  // Both zero-time waits succeed: a wait does not take the signal of a manual-reset event, only
  // ResetEvent does.
  EXPECT_EQ(sys::WaitForSingleObject(manual, 0), sys::WAIT_OBJECT_0);
  EXPECT_EQ(sys::WaitForSingleObject(manual, 0), sys::WAIT_OBJECT_0);
  sys::ResetEvent(manual);
  EXPECT_EQ(sys::WaitForSingleObject(manual, 0), sys::WAIT_TIMEOUT);

  // The first wait takes the initial signal and so resets the automatic event; the second finds it
  // unsignalled.
  EXPECT_EQ(sys::WaitForSingleObject(automatic, 0), sys::WAIT_OBJECT_0);
  EXPECT_EQ(sys::WaitForSingleObject(automatic, 0), sys::WAIT_TIMEOUT);

  EXPECT_TRUE(sys::CloseHandle(manual));
  // A second close fails, and a wait on the closed handle reports WAIT_FAILED instead of
  // WAIT_TIMEOUT.
  EXPECT_FALSE(sys::CloseHandle(manual));
  EXPECT_EQ(sys::WaitForSingleObject(manual, 0), sys::WAIT_FAILED);
  EXPECT_EQ(sys::CreateEventA(nullptr, TRUE, FALSE, "shared"), nullptr);
  sys::CloseHandle(automatic);
}

// The value starts at 100, outside the nice range -20..19, so a value still at 100 shows the
// thread never stored its reading.
std::atomic<int> g_nice{100};

// The thread blocks on the event first, so the test can raise its priority before it reads its own
// nice value.
DWORD CALLBACK_WaitAndReadNice(LPVOID event) {
  sys::WaitForSingleObject(static_cast<sys::HANDLE>(event), sys::INFINITE);
  errno = 0;
  g_nice = ::getpriority(PRIO_PROCESS, 0);
  return 0;
}

TEST(ThreadsTest, ThreadRunsAtItsPriorityAndItsHandleIsSignalledAtItsEnd) {
  const sys::HANDLE go = sys::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD id = 0;
  const sys::HANDLE thread = sys::CreateThread(&CALLBACK_WaitAndReadNice, go, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(sys::WaitForSingleObject(thread, 20), sys::WAIT_TIMEOUT);
  errno = 0;
  const int normal = ::getpriority(PRIO_PROCESS, 0);
  const BOOL raised = sys::SetThreadPriority(thread, sys::THREAD_PRIORITY_HIGHEST);
  sys::SetEvent(go);
  ASSERT_EQ(sys::WaitForSingleObject(thread, 5000), sys::WAIT_OBJECT_0);
  if (raised) {
    EXPECT_EQ(sys::GetThreadPriority(thread), sys::THREAD_PRIORITY_HIGHEST);
    // HIGHEST is expected to be 10 nice steps below normal, clamped at -20: a normal value of 0
    // gives -10, and -15 gives -20.
    EXPECT_EQ(g_nice, std::max(normal - 10, -20));
  } else {
    // Without the right to lower nice values the thread still ran, no
    // lower than normal.
    EXPECT_LE(g_nice, normal);
  }
  EXPECT_FALSE(sys::SetThreadPriority(go, sys::THREAD_PRIORITY_HIGHEST));  // no thread
  sys::CloseHandle(thread);
  sys::CloseHandle(go);
}

}  // namespace
