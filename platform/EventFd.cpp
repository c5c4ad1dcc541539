/*
 * Makes the eventfds that wake poll loops and signals them; a failed making carries its reason as
 * text.
 */
#include "platform/EventFd.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {

Expected<int> MakeEventFd(const char* what) {
  const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) {
    return Expected<int>::Failure(std::string("eventfd for ") + what + ": " + std::strerror(errno));
  }
  return fd;
}

void SignalEventFd(int fd) {
  const std::uint64_t one = 1;
  // Retries only when interrupted; any other failure is dropped.
  while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

}  // namespace platform
