// Posting, sending and taking messages; timers; descriptor watches; showing.

#include <unistd.h>

#include <atomic>
#include <chrono>

#include "platform/user/EventLoop.h"
#include "platform/user/User.h"
#include "platform/user/core/Internal.h"
#include "platform/user/core/ThreadQueue.h"
#include "platform/user/core/Window.h"

namespace user {
namespace detail {
namespace {

// Where a window's messages go: its thread's queue and thread id, copied out of the table so they
// stay usable after the lock is released.
struct Target {
  std::shared_ptr<ThreadQueue> queue;
  pid_t tid = 0;
};

// False when the handle is not in the table; otherwise the target is copied under the table's
// mutex.
bool FindTarget(HWND hwnd, Target* target) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  if (!window) {
    return false;
  }
  target->queue = window->queue;
  target->tid = window->tid;
  return true;
}

// Hands a message to another thread of this process and waits for its
// result, running meanwhile what other threads and processes send to this
// thread's windows.
LRESULT SendCrossThread(const std::shared_ptr<ThreadQueue>& target, HWND hwnd, UINT msg,
                        WPARAM wParam, LPARAM lParam, std::function<LRESULT()> op) {
  // Shared with the completion callback, which runs on the target thread. The result is written
  // before done is released, so the acquire load that sees done also sees the result.
  struct State {
    std::atomic<bool> done{false};
    LRESULT result = 0;
  };
  // A thread without a queue cannot wait for the answer, so the send gives 0.
  auto self = ThreadQueue::Current();
  if (!self) {
    return 0;
  }
  auto state = std::make_shared<State>();
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->message = msg;
  sent->wParam = wParam;
  sent->lParam = lParam;
  sent->op = std::move(op);
  sent->complete = [state, self](LRESULT result) {
    state->result = result;
    state->done.store(true, std::memory_order_release);
    self->Wake();
  };
  // When the target queue refuses the message, 0 comes back at once instead of waiting forever.
  if (!target->HandOver(std::move(sent))) {
    return 0;
  }
  // This waits without a timeout (-1). Sends to this thread's windows are handled meanwhile, so a
  // target that sends back to this thread while working can still be answered.
  self->WaitHandlingSends([&] { return state->done.load(std::memory_order_acquire); }, -1);
  return state->result;
}

}  // namespace

// On the owner thread `op` runs directly. From any other thread it travels as a WM_NULL send
// carrying `op`, and the caller waits for the result.
LRESULT RunOnOwner(HWND hwnd, std::function<LRESULT()> op) {
  Target target;
  if (!FindTarget(hwnd, &target)) {
    return 0;
  }
  if (target.tid == OwnThreadId()) {
    return op();
  }
  return SendCrossThread(target.queue, hwnd, WM_NULL, 0, 0, std::move(op));
}

// `complete` is called here with 0 when the window is unknown or its queue refuses the message;
// otherwise it is left to the owner thread.
void SendAsync(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, std::function<LRESULT()> op,
               const std::function<void(LRESULT)>& complete) {
  Target target;
  if (!FindTarget(hwnd, &target)) {
    complete(0);
    return;
  }
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->message = msg;
  sent->wParam = wParam;
  sent->lParam = lParam;
  sent->op = std::move(op);
  sent->complete = complete;
  if (!target.queue->HandOver(std::move(sent))) {
    complete(0);
  }
}

// The style changes under the lock. Present and WM_SHOWWINDOW come after the lock is released, so
// the window's procedure may itself call functions that take the table lock.
BOOL ShowWindowHere(HWND hwnd, int command) {
  bool wasVisible = false;
  bool nowVisible = false;
  {
    auto& table = WindowTable::Get();
    std::lock_guard lock(table.Mutex());
    auto window = table.Find(hwnd);
    // A message-only window cannot be shown; FALSE, and nothing changes.
    if (!window || window->messageOnly) {
      return FALSE;
    }
    wasVisible = (window->style & WS_VISIBLE) != 0;
    // For example, SW_MINIMIZE on a hidden window sets both WS_VISIBLE and WS_MINIMIZE.
    // SW_SHOWMAXIMIZED only clears WS_MINIMIZE, since nothing here tracks a maximised state.
    switch (command) {
      case SW_HIDE:
        window->style &= ~WS_VISIBLE;
        break;
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
      case SW_SHOWMINNOACTIVE:
        window->style |= WS_VISIBLE | WS_MINIMIZE;
        break;
      case SW_SHOWNORMAL:
      case SW_RESTORE:
      case SW_SHOWMAXIMIZED:
        window->style = (window->style | WS_VISIBLE) & ~WS_MINIMIZE;
        break;
      default:  // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE and unknown values
        window->style |= WS_VISIBLE;
        break;
    }
    nowVisible = (window->style & WS_VISIBLE) != 0;
    // Only a hidden-to-shown change marks the window for paint and erase, so its next BeginPaint
    // sends WM_ERASEBKGND.
    if (nowVisible && !wasVisible) {
      window->needsPaint = true;
      window->needsErase = true;
    }
  }
  Present(hwnd, Aspect::kVisibility);
  if (nowVisible != wasVisible) {
    CallProc(hwnd, WM_SHOWWINDOW, nowVisible ? TRUE : FALSE, 0);
  }
  // The result is the prior visibility, not success; for example, SW_HIDE on a visible window
  // returns TRUE.
  return wasVisible ? TRUE : FALSE;
}

}  // namespace detail

using detail::ThreadQueue;
using detail::WindowTable;

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  // -1 comes back for a null msg, a given handle that is not a window, or a thread without a
  // queue. FALSE is returned only when WM_QUIT is taken.
  if (msg == nullptr || (hwnd != nullptr && !IsWindow(hwnd))) {
    return -1;
  }
  auto queue = ThreadQueue::Current();
  if (!queue) {
    return -1;
  }
  return queue->Next(msg, hwnd, filterMin, filterMax, true, true) == ThreadQueue::Take::kQuit
             ? FALSE
             : TRUE;
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (msg == nullptr) {
    return FALSE;
  }
  auto queue = ThreadQueue::Current();
  if (!queue) {
    return FALSE;
  }
  // This never waits. PM_REMOVE decides whether the message leaves the queue. WM_QUIT also gives
  // TRUE.
  return queue->Next(msg, hwnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0, false) ==
                 ThreadQueue::Take::kNothing
             ? FALSE
             : TRUE;
}

BOOL TranslateMessage(const MSG*) {
  // Headless: keys arrive as the messages they produce; nothing to translate.
  return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr || msg->hwnd == nullptr) {
    return 0;
  }
  // A WM_TIMER whose lParam carries a TIMERPROC goes to that callback, with the message time as
  // its last argument, instead of the window procedure.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  return detail::CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null handle posts a thread message to the calling thread's own queue.
  if (hwnd == nullptr) {
    auto queue = ThreadQueue::Current();
    return queue && queue->Post(MSG{nullptr, msg, wParam, lParam, 0, {}}) ? TRUE : FALSE;
  }
  // Handles of other processes go to the lent directory functions; without a lender the post
  // fails.
  if (!detail::IsLocalHandle(hwnd)) {
    const auto* remote = detail::Remote();
    return remote != nullptr && remote->post(hwnd, msg, wParam, lParam) ? TRUE : FALSE;
  }
  detail::Target target;
  if (!detail::FindTarget(hwnd, &target)) {
    return FALSE;
  }
  return target.queue->Post(MSG{hwnd, msg, wParam, lParam, 0, {}}) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
  if (auto queue = ThreadQueue::Current()) queue->PostQuit(exitCode);
}

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == nullptr) {
    return 0;
  }
  if (!detail::IsLocalHandle(hwnd)) {
    const auto* remote = detail::Remote();
    return remote != nullptr ? remote->send(hwnd, msg, wParam, lParam) : 0;
  }
  detail::Target target;
  if (!detail::FindTarget(hwnd, &target)) {
    return 0;
  }
  // A send on the owner thread calls the procedure directly, with no queue involved.
  if (target.tid == detail::OwnThreadId()) {
    return detail::CallProc(hwnd, msg, wParam, lParam);
  }
  // The message travels with no `op`, so the message itself is what the owner thread handles.
  return detail::SendCrossThread(target.queue, hwnd, msg, wParam, lParam, nullptr);
}

LRESULT SendDlgItemMessageA(HWND dialog, int childId, UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND item = GetDlgItem(dialog, childId);
  return item != nullptr ? SendMessageA(item, msg, wParam, lParam) : 0;
}

BOOL InSendMessage() {
  auto* queue = ThreadQueue::CurrentIfAny();
  return queue != nullptr && queue->SendDepth() > 0 ? TRUE : FALSE;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  {
    auto& table = WindowTable::Get();
    std::lock_guard lock(table.Mutex());
    auto window = table.Find(hwnd);
    // Timers are set only for windows of the calling thread that are not being destroyed. The
    // timer lives in the calling thread's queue.
    if (!window || window->tid != detail::OwnThreadId() || window->destroying) {
      return 0;
    }
  }
  auto queue = ThreadQueue::Current();
  return queue ? queue->SetTimer(hwnd, id, elapseMs, proc) : 0;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto* queue = ThreadQueue::CurrentIfAny();
  return queue != nullptr && queue->KillTimer(hwnd, id) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int command) {
  if (!detail::IsLocalHandle(hwnd)) {
    const auto* remote = detail::Remote();
    return remote != nullptr && remote->show(hwnd, command) ? TRUE : FALSE;
  }
  // RunOnOwner gives 0 for a vanished window or thread, which reads here as the window having been
  // hidden.
  return detail::RunOnOwner(
             hwnd, [=] { return static_cast<LRESULT>(detail::ShowWindowHere(hwnd, command)); }) != 0
             ? TRUE
             : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  if (!detail::IsLocalHandle(hwnd)) {
    const auto* remote = detail::Remote();
    return remote != nullptr && remote->isVisible(hwnd) ? TRUE : FALSE;
  }
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  return window && table.IsVisible(*window) ? TRUE : FALSE;
}

WatchId WatchDescriptor(int fd, short events, std::function<void(short revents)> callback) {
  if (fd < 0 || !callback) {
    return 0;
  }
  auto queue = ThreadQueue::Current();
  return queue ? queue->Watch(fd, events, std::move(callback)) : 0;
}

int PollWithMessages(pollfd* fds, std::size_t count, int timeoutMs) {
  // The deadline is fixed once at the start. A negative timeout never consults it and waits until
  // a descriptor is ready or WM_QUIT arrives.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  auto queue = ThreadQueue::Current();
  for (;;) {
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // WM_QUIT is posted again with the same code so the caller's own loop still ends; the poll
      // reports 0.
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return 0;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // The zero-timeout poll only checks readiness. A poll error reports 0, the same as a timeout.
    const int ready = ::poll(fds, count, 0);
    if (ready != 0) {
      return ready < 0 ? 0 : ready;
    }
    int wait = -1;
    if (timeoutMs >= 0) {
      // The time left is rounded up. For example, 0.3 ms left waits 1 ms rather than 0, which
      // would loop without sleeping.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        return 0;
      }
      wait = static_cast<int>(left.count());
    }
    // This waits on both the descriptors and the queue. The next pass then dispatches messages and
    // polls again.
    queue->WaitAlso(fds, count, wait);
  }
}

bool UnwatchDescriptor(WatchId id) {
  auto* queue = ThreadQueue::CurrentIfAny();
  return queue != nullptr && queue->Unwatch(id);
}

}  // namespace user
