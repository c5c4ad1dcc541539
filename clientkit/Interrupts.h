#pragma once
// Ctrl-C and SIGTERM end a client the way its own close does: the
// signal becomes a close request to the client's window, so the end
// sequence gives the display back.

#include "platform/Types.h"
#include "platform/user/EventLoop.h"

namespace clientkit {

// Catches SIGINT and SIGTERM from now on. Signals that arrive before a
// window listens are kept for it.
void CatchInterrupts();

// While it lives, a caught signal posts WM_CLOSE to `window`, which belongs
// to the calling thread.
class InterruptWatch {
 public:
  explicit InterruptWatch(HWND window);
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

 private:
  user::WatchId m_watch = 0;
};

}  // namespace clientkit
