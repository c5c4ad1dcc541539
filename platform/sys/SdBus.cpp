/*
 * Implements the eventfd that BusWake owns and WaitForBus, which polls the bus descriptor and that
 * eventfd together. The poll time-out is the bus's own next deadline, or none.
 */
#include "platform/sys/SdBus.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

namespace sys {

// The eventfd is non-blocking. If it cannot be made, the descriptor is -1 and Ready() is false.
BusWake::BusWake() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

BusWake::~BusWake() {
  if (m_fd >= 0) ::close(m_fd);
}

void BusWake::Wake() const {
  const std::uint64_t one = 1;
  // Each write adds 1 to the eventfd counter, so several wakes before one wait merge into a single
  // wake.
  while (m_fd >= 0 && ::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

int WaitForBus(sd_bus* bus, const BusWake* wake) {
  const int fd = bus != nullptr ? sd_bus_get_fd(bus) : -1;
  const int events = bus != nullptr ? sd_bus_get_events(bus) : 0;
  if (bus != nullptr && fd < 0) return fd;
  if (events < 0) return events;
  const int wakeFd = wake != nullptr ? wake->m_fd : -1;
  pollfd fds[2] = {};
  fds[0].fd = fd;  // poll passes over a negative descriptor
  fds[0].events = static_cast<short>(events);
  fds[1].fd = wakeFd;
  fds[1].events = POLLIN;
  int timeout = -1;
  std::uint64_t until = 0;
  // sd-bus gives an absolute CLOCK_MONOTONIC deadline in µs, with UINT64_MAX meaning none. The
  // time left is rounded up to whole ms, so poll never returns early: 1500 µs left gives 2 ms.
  if (bus != nullptr && sd_bus_get_timeout(bus, &until) > 0 && until != UINT64_MAX) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t nowUs = static_cast<std::uint64_t>(now.tv_sec) * 1000000U +
                                static_cast<std::uint64_t>(now.tv_nsec) / 1000U;
    timeout =
        until <= nowUs
            ? 0
            : static_cast<int>(std::min<std::uint64_t>((until - nowUs + 999) / 1000, INT_MAX));
  }
  // An interrupted poll returns 0, as if the bus had work, so the caller processes the bus and
  // waits again.
  if (::poll(fds, 2, timeout) < 0) return errno == EINTR ? 0 : -errno;
  if (wakeFd < 0 || fds[1].revents == 0) return 0;
  std::uint64_t count = 0;
  // Reading resets the eventfd counter to zero, which uses up the wake.
  while (::read(wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
  }
  return 1;
}

}  // namespace sys
