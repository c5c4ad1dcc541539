/*
 * Implements the per-thread queue: any thread appends posted or sent messages under m_mutex and
 * then writes the eventfd, while the owner thread, in Next or the wait helpers, drains the
 * eventfd, runs every handed-over send, then takes a posted message, a quit, a paint or a due
 * timer in that order, and otherwise sleeps in poll on the eventfd plus any extra descriptors and
 * watches. Timers and watches sit outside the mutex and only the owner touches them. A
 * thread-local holder keeps each thread's queue and, when the thread ends, drops its windows from
 * the table and shuts the queue down, so pending sends complete with 0 and later ones are refused.
 */
#include "platform/user/core/ThreadQueue.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Diagnostics.h"
#include "platform/EventFd.h"
#include "platform/user/Presentation.h"
#include "platform/user/core/Internal.h"
#include "platform/user/core/Window.h"

namespace user::detail {

namespace {

// The platform's shortest timer period.
constexpr UINT kMinTimerMs = 10;

// Milliseconds of the monotonic clock cut to 32 bits, so the stamp wraps like a tick count; posted
// messages and the made-up paint, timer and quit messages carry it in MSG::time.
DWORD TickCount() {
  return static_cast<DWORD>(MonotonicNs() / 1000000);
}

// A range of 0 to 0 means no filter and accepts every message; otherwise both ends count, so min =
// max = WM_TIMER accepts only WM_TIMER.
bool InRange(UINT message, UINT min, UINT max) {
  return (min == 0 && max == 0) || (message >= min && message <= max);
}

// Runs at thread exit through the thread_local below: first the thread's windows leave the table,
// then Shutdown completes pending sends with 0 and refuses later ones.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    if (queue) {
      OnThreadExit(queue->Tid());
      queue->Shutdown();
    }
  }
};

thread_local QueueHolder t_holder;

}  // namespace

Expected<std::shared_ptr<ThreadQueue>> ThreadQueue::Create() {
  Expected<int> eventFd = platform::MakeEventFd("a message queue");
  if (!eventFd) {
    return Expected<std::shared_ptr<ThreadQueue>>::Failure(eventFd.Error());
  }
  // The constructor is private, so make_shared cannot reach it; the queue records the creating
  // thread as its owner.
  return std::shared_ptr<ThreadQueue>(new ThreadQueue(*eventFd));
}

ThreadQueue::ThreadQueue(int eventFd) : m_tid(::gettid()), m_eventFd(eventFd) {}

ThreadQueue::~ThreadQueue() {
  ::close(m_eventFd);
}

// A failed creation leaves the holder empty, so the next call tries again, but only the thread's
// first failure is reported.
std::shared_ptr<ThreadQueue> ThreadQueue::Current() {
  if (!t_holder.queue) {
    auto made = Create();
    if (!made) {
      thread_local bool reported = false;
      if (!reported) platform::Diagnose("%s", made.Error().c_str());
      reported = true;
      return nullptr;
    }
    t_holder.queue = std::move(*made);
  }
  return t_holder.queue;
}

ThreadQueue* ThreadQueue::CurrentIfAny() {
  return t_holder.queue.get();
}

// Returns false once Shutdown has run; the time is stamped at queuing, and the wake is written
// after the lock is released.
bool ThreadQueue::Post(const MSG& msg) {
  {
    std::lock_guard lock(m_mutex);
    if (!m_alive) {
      return false;
    }
    m_posted.push_back(msg);
    m_posted.back().time = TickCount();
  }
  Wake();
  return true;
}

bool ThreadQueue::HandOver(std::shared_ptr<SentMessage> sent) {
  {
    std::lock_guard lock(m_mutex);
    if (!m_alive) {
      return false;
    }
    m_sent.push_back(std::move(sent));
  }
  Wake();
  return true;
}

// Quit is a flag, not a queued message: a second PostQuit before it is taken replaces the code,
// and Next reports it only when no posted message matches.
void ThreadQueue::PostQuit(int code) {
  {
    std::lock_guard lock(m_mutex);
    m_quit = true;
    m_quitCode = code;
  }
  Wake();
}

void ThreadQueue::Wake() {
  const std::uint64_t one = 1;
  // A full counter already means "wake up"; nothing else can go wrong here.
  [[maybe_unused]] ssize_t n = ::write(m_eventFd, &one, sizeof one);
}

// Drain runs at the top of each pass, before the lists are checked, so a wake arriving after the
// check leaves the counter set and the following poll returns at once.
void ThreadQueue::Drain() {
  std::uint64_t value = 0;
  [[maybe_unused]] ssize_t n = ::read(m_eventFd, &value, sizeof value);
}

// Completions run after m_mutex is released, so one that posts or hands over to this queue again
// gets false instead of locking the mutex twice; timers and watches belong to the owner and need
// no lock.
void ThreadQueue::Shutdown() {
  std::deque<std::shared_ptr<SentMessage>> pending;
  {
    std::lock_guard lock(m_mutex);
    m_alive = false;
    pending.swap(m_sent);
    m_posted.clear();
  }
  for (auto& sent : pending) {
    if (sent->complete) {
      sent->complete(0);
    }
  }
  m_timers.clear();
  m_watches.clear();
}

void ThreadQueue::RunSent(const std::shared_ptr<SentMessage>& sent) {
  LRESULT result = 0;
  // SendDepth() reports this nesting count; on an exception the depth is restored and the sender
  // gets 0 before the exception goes on.
  ++m_sendDepth;
  try {
    result =
        sent->op ? sent->op() : CallProc(sent->hwnd, sent->message, sent->wParam, sent->lParam);
  } catch (...) {
    --m_sendDepth;
    if (sent->complete) {
      sent->complete(0);
    }
    throw;
  }
  --m_sendDepth;
  if (sent->complete) {
    sent->complete(result);
  }
}

// Takes one send at a time and drops the lock while it runs, so an op may hand over more sends;
// those and any arriving meanwhile run before it returns.
bool ThreadQueue::RunIncomingSends() {
  bool ran = false;
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      std::lock_guard lock(m_mutex);
      if (m_sent.empty()) {
        return ran;
      }
      sent = std::move(m_sent.front());
      m_sent.pop_front();
    }
    RunSent(sent);
    ran = true;
  }
}

// The oldest matching posted message wins; without `remove` it is only copied and stays first in
// line.
bool ThreadQueue::TakePosted(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
  std::lock_guard lock(m_mutex);
  for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
    if ((filter == nullptr || it->hwnd == filter) && InRange(it->message, min, max)) {
      *msg = *it;
      if (remove) {
        m_posted.erase(it);
      }
      return true;
    }
  }
  return false;
}

// A visible window of this thread with needsPaint set and not being destroyed yields WM_PAINT;
// only a removing take clears needsPaint, so a peek returns the same window again.
bool ThreadQueue::TakePaint(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
  if (!InRange(WM_PAINT, min, max)) {
    return false;
  }
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  for (const auto& window : table.All()) {
    if (window->tid != m_tid || !window->needsPaint || window->destroying ||
        (filter != nullptr && window->handle != filter) || !table.IsVisible(*window)) {
      continue;
    }
    *msg = MSG{window->handle, WM_PAINT, 0, 0, TickCount(), {}};
    if (remove) {
      window->needsPaint = false;
    }
    return true;
  }
  return false;
}

// The earliest of the due timers wins and lParam carries its proc. A removing take counts the next
// due time from now: period 10 ms, due at 100 ms, taken at 135 ms gives 145 ms, so a late thread
// gets one WM_TIMER, not a backlog.
bool ThreadQueue::TakeTimer(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
  if (!InRange(WM_TIMER, min, max)) {
    return false;
  }
  const auto now = Clock::now();
  Timer* best = nullptr;
  for (auto& timer : m_timers) {
    if ((filter == nullptr || timer.hwnd == filter) && timer.due <= now &&
        (best == nullptr || timer.due < best->due)) {
      best = &timer;
    }
  }
  if (best == nullptr) {
    return false;
  }
  *msg = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), TickCount(), {}};
  if (remove) {
    best->due = now + best->period;
  }
  return true;
}

// -1 with no timers, which poll takes as no timeout; else milliseconds rounded up to the earliest
// due time, 0 if already due, capped at 1<<30: 2.3 ms left gives 3.
int ThreadQueue::MillisToNextTimer() const {
  if (m_timers.empty()) {
    return -1;
  }
  auto due = m_timers.front().due;
  for (const auto& timer : m_timers) {
    due = std::min(due, timer.due);
  }
  const auto left = due - Clock::now();
  if (left <= Clock::duration::zero()) {
    return 0;
  }
  // Round up, so that the wake-up finds the timer due.
  return static_cast<int>(
      std::min<long long>(std::chrono::ceil<std::chrono::milliseconds>(left).count(), 1 << 30));
}

// Without `wait`, one zero-timeout sleep runs the watches and picks up wake-ups, then a second
// pass is the last; with `wait` it sleeps until the next timer or a wake.
ThreadQueue::Take ThreadQueue::Next(MSG* msg, HWND filter, UINT min, UINT max, bool remove,
                                    bool wait) {
  bool polledOnce = false;
  for (;;) {
    Drain();
    RunIncomingSends();
    if (TakePosted(msg, filter, min, max, remove)) {
      return Take::kMessage;
    }
    {
      std::lock_guard lock(m_mutex);
      if (m_quit) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(m_quitCode), 0, TickCount(), {}};
        if (remove) {
          m_quit = false;
        }
        return Take::kQuit;
      }
    }
    if (TakePaint(msg, filter, min, max, remove) || TakeTimer(msg, filter, min, max, remove)) {
      return Take::kMessage;
    }
    if (!wait) {
      if (polledOnce) {
        return Take::kNothing;
      }
      polledOnce = true;
      Sleep(0, -1, true);
      continue;
    }
    Sleep(MillisToNextTimer(), -1, true);
  }
}

// `done` is checked after sends run, so a send that finishes the awaited work ends the wait; `fd`
// is checked without waiting and also joins the sleep, and watches are not run. The deadline is
// rounded up, so 0.4 ms left still sleeps 1 ms.
bool ThreadQueue::WaitHandlingSends(const std::function<bool()>& done, int fd, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    Drain();
    RunIncomingSends();
    if (done()) {
      return true;
    }
    if (fd >= 0) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 0) > 0) {
        return true;
      }
    }
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        return false;
      }
      wait = static_cast<int>(left.count());
    }
    Sleep(wait, fd, false);
  }
}

// One pass only: sends run and watches may fire, but no posted message is taken.
void ThreadQueue::WaitAlso(pollfd* fds, std::size_t count, int timeoutMs) {
  Drain();
  RunIncomingSends();
  Sleep(timeoutMs, -1, true, fds, count);
}

void ThreadQueue::Sleep(int timeoutMs, int extraFd, bool runWatches, pollfd* more,
                        std::size_t moreCount) {
  // Layout: eventfd, then `extraFd` if any, then `more`, then the watches; firstMore and
  // firstWatch map revents back to each group.
  std::vector<pollfd> fds;
  fds.push_back({m_eventFd, POLLIN, 0});
  if (extraFd >= 0) {
    fds.push_back({extraFd, POLLIN, 0});
  }
  const std::size_t firstMore = fds.size();
  for (std::size_t i = 0; i < moreCount; ++i) {
    fds.push_back({more[i].fd, more[i].events, 0});
  }
  const std::size_t firstWatch = fds.size();
  std::vector<WatchEntry> watches;
  if (runWatches) {
    // A copy, so a callback calling Watch or Unwatch leaves this loop intact; the shared callback
    // stays alive in the copy even if its entry goes.
    watches = m_watches;
    for (const auto& watch : watches) {
      fds.push_back({watch.fd, watch.events, 0});
    }
  }
  // On a desktop the main thread waits in the desktop's event loop, which
  // watches the same descriptors: one wait, both kinds of event.
  int n = 0;
  if (auto* presentation = ActivePresentation()) {
    presentation->Wait(fds.data(), fds.size(), timeoutMs);
  } else {
    n = ::poll(fds.data(), fds.size(), timeoutMs);
  }
  // On a poll error the caller's revents are zeroed so none from an earlier call are read; EINTR
  // is not reported.
  if (n < 0) {
    if (errno != EINTR) {
      platform::Diagnose("poll in a message queue: %s", std::strerror(errno));
    }
    for (std::size_t i = 0; i < moreCount; ++i) {
      more[i].revents = 0;
    }
    return;
  }
  for (std::size_t i = 0; i < moreCount; ++i) {
    more[i].revents = fds[firstMore + i].revents;
  }
  for (std::size_t i = 0; i < watches.size(); ++i) {
    const short revents = fds[firstWatch + i].revents;
    if (revents == 0) {
      continue;
    }
    // A previous callback may have removed this watch.
    const bool still = std::any_of(m_watches.begin(), m_watches.end(),
                                   [&](const WatchEntry& w) { return w.id == watches[i].id; });
    if (still) {
      (*watches[i].callback)(revents);
    }
  }
}

UINT_PTR ThreadQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  // Periods under kMinTimerMs are raised to it, so 0 or 5 ms become 10 ms; an existing hwnd and id
  // pair is restarted with the new period and proc instead of being added twice.
  const auto period = std::chrono::milliseconds(std::max(elapseMs, kMinTimerMs));
  const auto due = Clock::now() + period;
  for (auto& timer : m_timers) {
    if (timer.hwnd == hwnd && timer.id == id) {
      timer.period = period;
      timer.due = due;
      timer.proc = proc;
      return id;
    }
  }
  m_timers.push_back(Timer{hwnd, id, period, due, proc});
  return id;
}

bool ThreadQueue::KillTimer(HWND hwnd, UINT_PTR id) {
  const auto before = m_timers.size();
  std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  return m_timers.size() != before;
}

void ThreadQueue::KillTimers(HWND hwnd) {
  std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

// Ids start at 1 and only grow, so none is reused within the queue.
WatchId ThreadQueue::Watch(int fd, short events, std::function<void(short)> callback) {
  const WatchId id = m_nextWatch++;
  m_watches.push_back(WatchEntry{
      id, fd, events, std::make_shared<std::function<void(short)>>(std::move(callback))});
  return id;
}

bool ThreadQueue::Unwatch(WatchId id) {
  const auto before = m_watches.size();
  std::erase_if(m_watches, [&](const WatchEntry& w) { return w.id == id; });
  return m_watches.size() != before;
}

}  // namespace user::detail
