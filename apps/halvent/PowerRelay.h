#pragma once
// Sleep and wake notifications of the system as WM_POWERBROADCAST to the
// program's window: PBT_APMSUSPEND before the computer sleeps,
// PBT_APMRESUMESUSPEND after it woke.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/Types.h"
#include "platform/sys/PowerEvents.h"

namespace halvent {

class PowerRelay {
 public:
  // Starts listening for `window`, which belongs to the calling thread.
  explicit PowerRelay(HWND window);
  // Stops listening. Called on the window's thread; a notification that is
  // waiting for that thread is let go.
  ~PowerRelay();
  PowerRelay(const PowerRelay&) = delete;
  PowerRelay& operator=(const PowerRelay&) = delete;

  // The window has handled a power broadcast. Before the computer sleeps the
  // notification waits (a few seconds at most) until its message has been
  // handled, so the last frame reaches the display first. The message is
  // posted rather than sent, so the window's thread never waits for this
  // relay's thread while it stops the relay.
  void Handled();

 private:
  void Relay(bool suspending);

  HWND m_window;
  std::mutex m_mutex;
  std::condition_variable m_handledChanged;
  std::uint64_t m_handled = 0;
  bool m_stopping = false;
  std::unique_ptr<sys::PowerEvents> m_events;
};

}  // namespace halvent
