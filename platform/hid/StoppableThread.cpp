#include "platform/hid/StoppableThread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

namespace hid {

StoppableThread::~StoppableThread() {
  Stop();
}

void StoppableThread::Start(Body body, const char* what) {
  if (m_thread.joinable()) {
    return;
  }
  m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (m_stopFd < 0) {
    throw std::system_error(errno, std::generic_category(), std::string("eventfd for ") + what);
  }
  try {
    m_thread = std::thread([body = std::move(body), stopFd = m_stopFd] { body(stopFd); });
  } catch (...) {
    close(std::exchange(m_stopFd, -1));
    throw;
  }
}

void StoppableThread::Stop() {
  if (!m_thread.joinable()) {
    return;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t ignored = write(m_stopFd, &one, sizeof one);
  m_thread.join();
  close(m_stopFd);
  m_stopFd = -1;
}

}  // namespace hid
