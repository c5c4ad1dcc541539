#pragma once
// A thread of the HID layer that waits in poll and must end promptly when
// told to: the backends' hot-plug watchers and the devices' reading threads.
// Its body receives a stop descriptor to poll beside its own; once the
// descriptor becomes readable, the body returns.

#include <functional>
#include <thread>

#include "platform/Expected.h"

namespace hid {

class StoppableThread {
 public:
  using Body = std::function<void(int stopFd)>;

  StoppableThread() = default;
  // Stops a thread that still runs.
  ~StoppableThread();
  StoppableThread(const StoppableThread&) = delete;
  StoppableThread& operator=(const StoppableThread&) = delete;

  // Starts `body` on a new thread. Fails, with `what` naming the thread in
  // the text, when its stop descriptor or the thread cannot be made. Does
  // nothing while a thread runs.
  Status Start(Body body, const char* what);

  // Makes the stop descriptor readable, waits for the thread to end and
  // closes the descriptor. Does nothing when no thread runs.
  void Stop();

  bool Running() const { return m_thread.joinable(); }

 private:
  std::thread m_thread;
  int m_stopFd = -1;
};

}  // namespace hid
