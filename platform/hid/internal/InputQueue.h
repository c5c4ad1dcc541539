#pragma once
// Input reports waiting for a device's reading thread, for backends whose
// reports do not come from a kernel descriptor (the simulation, and the
// virtual module's connection, whose socket also carries write answers).
// The reading thread waits in poll on the queue's eventfd and its stop
// descriptor, as it would on a device node.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/Expected.h"
#include "platform/hid/Backend.h"

namespace hid {

class InputQueue {
 public:
  // Fails when its eventfd cannot be made.
  static Expected<std::unique_ptr<InputQueue>> Create();
  ~InputQueue();
  InputQueue(const InputQueue&) = delete;
  InputQueue& operator=(const InputQueue&) = delete;

  // Queues one report; ignored once the queue is closed.
  void Push(std::vector<BYTE> report);

  // The device is gone: waiting and later readers get Gone once the reports
  // already queued are taken.
  void Close();
  bool Closed() const;

  // The reading thread's wait: one report, or Timeout, Stopped, Gone.
  ReadResult Pop(std::span<BYTE> buffer, int stopFd, std::chrono::milliseconds period);

  // Waits until every queued report was taken and the reader came back to
  // wait for the next one, so that its handling of the last report is over.
  bool WaitDrained(std::chrono::milliseconds timeout);

 private:
  explicit InputQueue(int eventFd) : m_eventFd(eventFd) {}
  bool TakeLocked(std::span<BYTE> buffer, ReadResult& result);

  mutable std::mutex m_mutex;
  std::condition_variable m_drained;
  std::deque<std::vector<BYTE>> m_reports;
  bool m_closed = false;
  bool m_readerWaiting = false;
  int m_eventFd = -1;
};

}  // namespace hid
