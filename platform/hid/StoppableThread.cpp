/*
 * Runs a body on one thread, handing it a stop descriptor made by MakeEventFd. Stop signals that
 * descriptor, joins the thread, then closes it; the destructor does the same.
 */
#include "platform/hid/StoppableThread.h"

#include <unistd.h>

#include <string>
#include <system_error>
#include <utility>

#include "platform/EventFd.h"

namespace hid {

StoppableThread::~StoppableThread() {
  Stop();
}

Status StoppableThread::Start(Body body, const char* what) {
  if (m_thread.joinable()) {
    return Success();
  }
  Expected<int> stopFd = platform::MakeEventFd(what);
  if (!stopFd) {
    return Status::Failure(stopFd.Error());
  }
  m_stopFd = *stopFd;
  try {
    m_thread = std::thread([body = std::move(body), stopFd = m_stopFd] { body(stopFd); });
  } catch (const std::system_error& e) {
    // The descriptor is closed and reset to -1 so that a later Start makes a new one.
    close(std::exchange(m_stopFd, -1));
    return Status::Failure(std::string("cannot start ") + what + ": " + e.what());
  }
  return Success();
}

void StoppableThread::Stop() {
  if (!m_thread.joinable()) {
    return;
  }
  platform::SignalEventFd(m_stopFd);
  m_thread.join();
  // The descriptor is closed only after the join, so the body never polls a closed descriptor.
  close(m_stopFd);
  m_stopFd = -1;
}

}  // namespace hid
