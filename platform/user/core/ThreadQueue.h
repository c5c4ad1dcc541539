#pragma once
// Internal: the message queue of one thread. Other threads (and the window
// directory's endpoint on behalf of other processes) post messages and hand
// over sent messages; only the owner thread takes them out, runs its timers
// and its descriptor watches. The wait sleeps in poll() on an eventfd that
// every hand-over signals, plus the registered descriptors.

#include <poll.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Expected.h"
#include "platform/user/EventLoop.h"
#include "platform/user/User.h"

namespace user::detail {

// A message sent to a window of another thread, waiting for its owner. The
// owner runs `op` when set (an operation that must run on the owner thread,
// such as showing a window for another thread), else the window procedure,
// and then `complete` with the result. When the window or its thread is gone
// first, `complete` gets 0.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::function<LRESULT()> op;
  std::function<void(LRESULT)> complete;
};

class ThreadQueue {
 public:
  using Clock = std::chrono::steady_clock;

  // A queue for the calling thread; fails when its eventfd cannot be made.
  static Expected<std::shared_ptr<ThreadQueue>> Create();
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  // The calling thread's queue, created on first use; null when it cannot
  // be created (the reason goes to standard error once per thread), and the
  // window call that asked for it then fails.
  static std::shared_ptr<ThreadQueue> Current();
  // The calling thread's queue if it has one already.
  static ThreadQueue* CurrentIfAny();

  pid_t Tid() const { return m_tid; }

  // --- Any thread -----------------------------------------------------------
  bool Post(const MSG& msg);
  // False when the owner thread has ended: the caller completes with 0.
  bool HandOver(std::shared_ptr<SentMessage> sent);
  void PostQuit(int code);
  void Wake();

  // --- Owner thread only -------------------------------------------------------
  // Runs every sent message waiting now. True when one ran.
  bool RunIncomingSends();
  // The next posted message, timer or paint that matches; blocks when `wait`.
  // Returns false when nothing is there and not waiting.
  enum class Take { kMessage, kQuit, kNothing };
  Take Next(MSG* msg, HWND filter, UINT min, UINT max, bool remove, bool wait);
  // Waits until `done` holds, handling incoming sends; also wakes for `fd`
  // (when >= 0) becoming readable or hung up and then returns. False when
  // `timeoutMs` (unless negative) passed first.
  bool WaitHandlingSends(const std::function<bool()>& done, int fd, int timeoutMs = -1);
  // One wait of the queue (its wake-ups, sends and watches) that also ends
  // when one of `fds` is ready; their revents are filled in.
  void WaitAlso(pollfd* fds, std::size_t count, int timeoutMs);

  UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
  bool KillTimer(HWND hwnd, UINT_PTR id);
  void KillTimers(HWND hwnd);

  WatchId Watch(int fd, short events, std::function<void(short)> callback);
  bool Unwatch(WatchId id);

  int SendDepth() const { return m_sendDepth; }

  // Ends the queue when its thread ends: pending sends complete with 0,
  // later hand-overs and posts are refused.
  void Shutdown();

 private:
  struct Timer {
    HWND hwnd;
    UINT_PTR id;
    Clock::duration period;
    Clock::time_point due;
    TIMERPROC proc;
  };
  struct WatchEntry {
    WatchId id;
    int fd;
    short events;
    std::shared_ptr<std::function<void(short)>> callback;
  };

  void Drain();
  void RunSent(const std::shared_ptr<SentMessage>& sent);
  bool TakePosted(MSG* msg, HWND filter, UINT min, UINT max, bool remove);
  bool TakePaint(MSG* msg, HWND filter, UINT min, UINT max, bool remove);
  bool TakeTimer(MSG* msg, HWND filter, UINT min, UINT max, bool remove);
  int MillisToNextTimer() const;
  void Sleep(int timeoutMs, int extraFd, bool runWatches, pollfd* more = nullptr,
             std::size_t moreCount = 0);

  const pid_t m_tid;
  explicit ThreadQueue(int eventFd);

  const int m_eventFd;

  std::mutex m_mutex;  // guards the lists below
  std::deque<MSG> m_posted;
  std::deque<std::shared_ptr<SentMessage>> m_sent;
  bool m_quit = false;
  int m_quitCode = 0;
  bool m_alive = true;

  // Owner thread only.
  std::vector<Timer> m_timers;
  std::vector<WatchEntry> m_watches;
  WatchId m_nextWatch = 1;
  int m_sendDepth = 0;
};

}  // namespace user::detail
