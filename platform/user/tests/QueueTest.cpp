// Queues across threads: sent and posted messages, quitting, timers and
// descriptor watches.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/user/EventLoop.h"
#include "platform/user/User.h"
#include "platform/user/tests/TestWindows.h"

using namespace user;
using user_test::MakeWindow;
using user_test::PumpUntil;

namespace {

// A thread that owns one window and pumps its messages until WM_QUIT.
class WindowThread {
 public:
  // Blocks until the new thread has created its window. The promise carries the handle back, and
  // m_tid is stored before set_value, so tid() is already valid when the constructor returns.
  explicit WindowThread(user_test::Handler handler, HWND parent = nullptr) {
    std::promise<HWND> created;
    auto future = created.get_future();
    m_thread = std::thread([&, handler = std::move(handler)]() mutable {
      m_tid = GetCurrentThreadId();
      created.set_value(MakeWindow(std::move(handler), parent));
      MSG msg{};
      // GetMessageA returns 0 on WM_QUIT and -1 on error; both end the thread.
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageA(&msg);
      }
    });
    m_hwnd = future.get();
  }
  ~WindowThread() { Stop(); }
  // Only handlers that act on WM_USER + 99, as Answering's do, end the thread; with any other
  // handler, join would wait forever. The joinable check makes a second call, or the destructor
  // after an explicit Stop, do nothing.
  void Stop() {
    if (m_thread.joinable()) {
      // WM_CLOSE destroys the window; its WM_DESTROY handler quits.
      PostMessageA(m_hwnd, WM_USER + 99, 0, 0);
      m_thread.join();
    }
  }
  HWND hwnd() const { return m_hwnd; }
  DWORD tid() const { return m_tid; }

 private:
  std::thread m_thread;
  HWND m_hwnd = nullptr;
  // Atomic because it is written on the window's thread and read on the test thread.
  std::atomic<DWORD> m_tid{0};
};

// Handler that quits its thread on WM_USER + 99 and answers WM_USER with
// wParam + 1, recording the thread it ran on.
user_test::Handler Answering(std::atomic<DWORD>* ranOn) {
  // The reply is wParam plus one, so a send with 41 yields 42 and shows that the owner's procedure
  // produced the result.
  return [ranOn](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg == WM_USER) {
      if (ranOn != nullptr) {
        *ranOn = GetCurrentThreadId();
      }
      return static_cast<LRESULT>(wParam + 1);
    }
    if (msg == WM_USER + 99) {
      DestroyWindow(hwnd);
      PostQuitMessage(0);
      return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  };
}

// On the owning thread, SendMessageA calls the procedure at once; calls is already 1 with no
// message pumped.
TEST(Queue, SendToOwnThreadIsADirectCall) {
  int calls = 0;
  HWND hwnd = MakeWindow([&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg == WM_USER) {
      ++calls;
      return 42;
    }
    return DefWindowProcA(h, msg, wp, lp);
  });
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 42);
  EXPECT_EQ(calls, 1);
  DestroyWindow(hwnd);
}

// The process and thread ids a message is checked against are remembered;
// the child of a fork must not take its parent's for its own.
TEST(Queue, AForkedChildSendsToItsOwnWindows) {
  HWND parentWindow = MakeWindow([](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    return msg == WM_USER ? 7 : DefWindowProcA(h, msg, wp, lp);
  });
  ASSERT_EQ(SendMessageA(parentWindow, WM_USER, 0, 0), 7);  // the parent's ids are known
  // The child makes and sends to its own window and reports success as exit code 0; _exit skips
  // the atexit handlers and stdio flushing inherited from the parent.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HWND own = MakeWindow([](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
      return msg == WM_USER ? 42 : DefWindowProcA(h, msg, wp, lp);
    });
    ::_exit(own != nullptr && SendMessageA(own, WM_USER, 0, 0) == 42 ? 0 : 1);
  }
  int status = -1;
  // Polls without blocking up to 1000 times at 10 ms, about 10 s in all; a child still running
  // then is killed and reaped so the test never hangs.
  for (int i = 0; i < 1000 && ::waitpid(child, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!WIFEXITED(status)) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  DestroyWindow(parentWindow);
}

TEST(Queue, SendAcrossThreadsRunsOnTheOwnerAndReturnsItsResult) {
  std::atomic<DWORD> ranOn{0};
  WindowThread owner(Answering(&ranOn));
  // The send blocks until the owner thread has run the handler: 41 goes in and 42 comes back.
  EXPECT_EQ(SendMessageA(owner.hwnd(), WM_USER, 41, 0), 42);
  EXPECT_EQ(ranOn.load(), owner.tid());
  EXPECT_NE(ranOn.load(), GetCurrentThreadId());
}

// Each thread sends to the other's window while the other is itself blocked
// in a send: both must be served, as two programs closing each other are.
TEST(Queue, TwoThreadsSendingToEachOtherAtOnceBothFinish) {
  HWND mine = MakeWindow(Answering(nullptr));
  std::atomic<HWND> theirs{nullptr};
  // Holds the other thread until both windows exist, so the two sends overlap instead of one
  // finishing first.
  std::atomic<bool> go{false};
  std::atomic<LRESULT> theirResult{0};
  std::thread other([&] {
    HWND own = MakeWindow(Answering(nullptr));
    theirs = own;
    while (!go) {
      std::this_thread::yield();
    }
    theirResult = SendMessageA(mine, WM_USER, 10, 0);
    DestroyWindow(own);
  });
  while (theirs.load() == nullptr) {
    std::this_thread::yield();
  }
  go = true;
  // While this send waits for the other thread, that thread is itself waiting on a send to `mine`;
  // each wait must serve incoming sends, or both would block forever.
  const LRESULT mineResult = SendMessageA(theirs.load(), WM_USER, 20, 0);
  // The other thread may still wait for this thread to serve its send.
  ASSERT_TRUE(PumpUntil([&] { return theirResult.load() != 0; }));
  other.join();
  // Each answer is its request plus one: 20 gives 21 and 10 gives 11. Because 11 is nonzero, the
  // pump condition above can tell that the other send has finished.
  EXPECT_EQ(mineResult, 21);
  EXPECT_EQ(theirResult.load(), 11);
  DestroyWindow(mine);
}

TEST(Queue, SendToAWindowWhoseThreadEndedReturnsZero) {
  HWND orphan = nullptr;
  // The thread ends without destroying its window.
  std::thread([&] { orphan = MakeWindow(nullptr); }).join();
  // The window went away with its thread, so sends return 0 and posts fail instead of waiting on a
  // thread that will never answer.
  EXPECT_FALSE(IsWindow(orphan));
  EXPECT_EQ(SendMessageA(orphan, WM_USER, 1, 0), 0);
  EXPECT_FALSE(PostMessageA(orphan, WM_USER, 1, 0));
}

TEST(Queue, PostedMessagesArriveInOrderOnTheMessageOnlyWindowsThread) {
  std::vector<WPARAM> seen;
  HWND sink = MakeWindow(
      [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == WM_APP) {
          seen.push_back(wp);
          return 0;
        }
        return DefWindowProcA(h, msg, wp, lp);
      },
      HWND_MESSAGE);
  ASSERT_NE(sink, nullptr);
  std::thread poster([&] {
    // All 100 posts come from one other thread; the handler must see them in posting order on the
    // window's own thread.
    for (WPARAM i = 0; i < 100; ++i) {
      ASSERT_TRUE(PostMessageA(sink, WM_APP, i, 0));
    }
  });
  poster.join();
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 100; }));
  for (WPARAM i = 0; i < 100; ++i) {
    EXPECT_EQ(seen[i], i);
  }
  // Message-only windows are never listed nor shown.
  EXPECT_EQ(FindWindowA("VarnexTestWindow", nullptr), nullptr);
  // ShowWindow returns whether the window was visible before; a message-only window never becomes
  // visible.
  EXPECT_FALSE(ShowWindow(sink, SW_SHOW));
  EXPECT_FALSE(IsWindowVisible(sink));
  DestroyWindow(sink);
}

TEST(Queue, QuitComesAfterThePostedMessages) {
  HWND sink = MakeWindow(nullptr, HWND_MESSAGE);
  PostMessageA(sink, WM_APP, 1, 0);
  // The quit is posted between two messages, yet GetMessageA hands back both messages first and
  // then WM_QUIT with exit code 7. Once it is taken, the queue is empty.
  PostQuitMessage(7);
  PostMessageA(sink, WM_APP, 2, 0);
  MSG msg{};
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 1u);
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 2u);
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(sink);
}

TEST(Queue, TimersTickUntilKilledAndNeverPileUp) {
  int ticks = 0;
  HWND hwnd = MakeWindow(
      [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == WM_TIMER && wp == 5) {
          ++ticks;
          return 0;
        }
        return DefWindowProcA(h, msg, wp, lp);
      },
      HWND_MESSAGE);
  // For a window timer, SetTimer returns the id it was given, here 5, firing every 20 ms.
  ASSERT_EQ(SetTimer(hwnd, 5, 20, nullptr), 5u);
  ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }));

  // Not taking messages for many periods leaves one WM_TIMER, not many.
  ::usleep(150 * 1000);
  MSG msg{};
  int pending = 0;
  while (PeekMessageA(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    ++pending;
  }
  EXPECT_EQ(pending, 1);

  EXPECT_TRUE(KillTimer(hwnd, 5));
  // The second kill fails because timer 5 no longer exists.
  EXPECT_FALSE(KillTimer(hwnd, 5));
  ticks = 0;
  // A condition that never holds turns PumpUntil into a timed pump: 80 ms is 4 periods with no
  // tick expected.
  PumpUntil([] { return false; }, std::chrono::milliseconds(80));
  EXPECT_EQ(ticks, 0);
  DestroyWindow(hwnd);
}

TEST(Queue, TimersOfADestroyedWindowStop) {
  HWND hwnd = MakeWindow(nullptr, HWND_MESSAGE);
  ASSERT_NE(SetTimer(hwnd, 1, 10, nullptr), 0u);
  DestroyWindow(hwnd);
  ::usleep(30 * 1000);
  MSG msg{};
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST(Queue, SetTimerOnAnotherThreadsWindowFails) {
  WindowThread owner(Answering(nullptr));
  // Timers can only be set on the calling thread's own windows; a null window also gives 0 here.
  EXPECT_EQ(SetTimer(owner.hwnd(), 1, 10, nullptr), 0u);
  EXPECT_EQ(SetTimer(nullptr, 1, 10, nullptr), 0u);
}

TEST(Queue, WatchedDescriptorsRunOnTheWatchingThread) {
  // The callback reads the 8-byte counter back to zero; otherwise the descriptor would stay
  // readable and the callback would fire again.
  const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ASSERT_GE(fd, 0);
  std::atomic<DWORD> ranOn{0};
  int calls = 0;
  WatchId id = WatchDescriptor(fd, POLLIN, [&](short revents) {
    EXPECT_TRUE(revents & POLLIN);
    std::uint64_t value = 0;
    ASSERT_EQ(::read(fd, &value, sizeof value), static_cast<ssize_t>(sizeof value));
    ranOn = GetCurrentThreadId();
    ++calls;
  });
  ASSERT_NE(id, 0u);
  std::thread signaller([fd] {
    const std::uint64_t one = 1;
    ASSERT_EQ(::write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  });
  signaller.join();
  ASSERT_TRUE(PumpUntil([&] { return calls == 1; }));
  // The write came from another thread, but the callback must run on the thread that set up the
  // watch, during its pump.
  EXPECT_EQ(ranOn.load(), GetCurrentThreadId());

  EXPECT_TRUE(UnwatchDescriptor(id));
  EXPECT_FALSE(UnwatchDescriptor(id));
  const std::uint64_t one = 1;
  ASSERT_EQ(::write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  // After the unwatch, a fresh write must not call back within 50 ms.
  PumpUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(calls, 1);
  ::close(fd);
  // An invalid descriptor is refused with id 0, the same value the earlier check rules out for a
  // good watch.
  EXPECT_EQ(WatchDescriptor(-1, POLLIN, [](short) {}), 0u);
}

TEST(Queue, AWatchMayRemoveItselfFromItsCallback) {
  // Starting the counter at 1 makes the descriptor readable at once. The callback never reads it,
  // so only the self-removal keeps calls at 1.
  const int fd = ::eventfd(1, EFD_CLOEXEC | EFD_NONBLOCK);
  int calls = 0;
  WatchId id = 0;
  id = WatchDescriptor(fd, POLLIN, [&](short) {
    ++calls;
    UnwatchDescriptor(id);
  });
  PumpUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(calls, 1);
  ::close(fd);
}

}  // namespace
