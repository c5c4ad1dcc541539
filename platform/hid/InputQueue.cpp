/*
 * Queues input reports between a producer that pushes them and one reader that pops them, with the
 * reader woken through an eventfd. Close ends the queue: later pushes are dropped, and the reader
 * gets Gone once the queued reports are taken. WaitDrained lets the producer wait until the reader
 * has emptied the queue and is waiting again.
 */
#include "platform/hid/internal/InputQueue.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/EventFd.h"

namespace hid {

Expected<std::unique_ptr<InputQueue>> InputQueue::Create() {
  Expected<int> eventFd = platform::MakeEventFd("HID input");
  if (!eventFd) {
    return Expected<std::unique_ptr<InputQueue>>::Failure(eventFd.Error());
  }
  return std::unique_ptr<InputQueue>(new InputQueue(*eventFd));
}

InputQueue::~InputQueue() {
  close(m_eventFd);
}

void InputQueue::Push(std::vector<BYTE> report) {
  {
    std::lock_guard lock(m_mutex);
    // After Close a report is discarded without a signal.
    if (m_closed) {
      return;
    }
    m_reports.push_back(std::move(report));
  }
  platform::SignalEventFd(m_eventFd);
}

void InputQueue::Close() {
  {
    std::lock_guard lock(m_mutex);
    m_closed = true;
  }
  platform::SignalEventFd(m_eventFd);
  m_drained.notify_all();
}

bool InputQueue::Closed() const {
  std::lock_guard lock(m_mutex);
  return m_closed;
}

bool InputQueue::TakeLocked(std::span<BYTE> buffer, ReadResult& result) {
  if (!m_reports.empty()) {
    const std::vector<BYTE>& report = m_reports.front();
    // A longer report is cut to the buffer; a 10-byte report into an 8-byte buffer gives a count
    // of 8.
    const std::size_t count = std::min(report.size(), buffer.size());
    std::copy_n(report.begin(), count, buffer.begin());
    m_reports.pop_front();
    m_readerWaiting = false;
    result = {ReadStatus::Data, count};
    return true;
  }
  // Reports queued before Close are still delivered ahead of Gone.
  if (m_closed) {
    result = {ReadStatus::Gone, 0};
    return true;
  }
  return false;
}

ReadResult InputQueue::Pop(std::span<BYTE> buffer, int stopFd, std::chrono::milliseconds period) {
  ReadResult result;
  {
    std::lock_guard lock(m_mutex);
    if (TakeLocked(buffer, result)) {
      return result;
    }
    // Marks the reader idle, which together with an empty queue lets WaitDrained return.
    m_readerWaiting = true;
  }
  m_drained.notify_all();

  pollfd fds[2] = {{m_eventFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
  const int ready = poll(fds, 2, static_cast<int>(period.count()));
  // When both descriptors are ready, the stop request wins over waiting data.
  if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
    return {ReadStatus::Stopped, 0};
  }
  if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
    std::uint64_t counter = 0;
    // Reading resets the eventfd counter, so the next poll blocks until another Push or Close.
    // Reports left after this Pop are taken by later Pops before they poll.
    [[maybe_unused]] const ssize_t ignored = read(m_eventFd, &counter, sizeof counter);
  }
  std::lock_guard lock(m_mutex);
  if (TakeLocked(buffer, result)) {
    return result;
  }
  return {ReadStatus::Timeout, 0};
}

bool InputQueue::WaitDrained(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  // False when the timeout passes first.
  return m_drained.wait_for(lock, timeout,
                            [this] { return m_closed || (m_reports.empty() && m_readerWaiting); });
}

}  // namespace hid
