#pragma once
// Ctrl-C and SIGTERM end a program the way its own close does: the signal
// becomes a close request to the program's window, so its end sequence
// runs (a client gives the display back, a host ends its player).

#include "platform/Types.h"
#include "platform/user/EventLoop.h"

namespace user {

// Catches SIGINT and SIGTERM from now on. Signals that arrive before a
// window listens are kept for it. When they cannot be caught (no descriptor
// left for the wake-up pipe) this says so on standard error and returns
// false; they then keep their default action of ending the process at once.
bool CatchInterrupts();

// While it lives, a caught signal posts WM_CLOSE to `window`, which belongs
// to the calling thread.
class InterruptWatch {
 public:
  explicit InterruptWatch(HWND window);
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

 private:
  WatchId m_watch = 0;
};

}  // namespace user
