#include "platform/sys/PowerEvents.h"

#include <fcntl.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "platform/Diagnostics.h"
#include "platform/EventFd.h"

namespace sys {
namespace {

constexpr const char* kLogin = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

}  // namespace

// The bus connection and what hangs on it. Used only by the listening thread
// once that runs.
struct PowerEvents::Bus {
  sd_bus* bus = nullptr;
  sd_bus_slot* match = nullptr;
  const Handler* handler = nullptr;
  int inhibitor = -1;  // held "delay" lock on sleep; closing it lets sleep go on

  ~Bus() {
    ReleaseInhibitor();
    sd_bus_slot_unref(match);
    sd_bus_flush_close_unref(bus);
  }

  // Asks logind to wait for us before sleeping. Without permission, or with
  // a logind that refuses, notifications still come, only without the wait.
  void TakeInhibitor() {
    if (inhibitor >= 0) return;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(bus, kLogin, kLoginPath, kManager, "Inhibit", &error, &reply, "ssss",
                           "sleep", "Varnex", "Show the sleep screen on the display module",
                           "delay") >= 0) {
      int fd = -1;
      if (sd_bus_message_read(reply, "h", &fd) >= 0 && fd >= 0) {
        inhibitor = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);  // the reply owns `fd`
      }
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
  }

  void ReleaseInhibitor() {
    if (inhibitor >= 0) {
      ::close(inhibitor);
      inhibitor = -1;
    }
  }

  // PrepareForSleep(b): tell the handler, then let sleep go on, or after
  // waking ask again to be waited for.
  static int OnPrepareForSleep(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto* self = static_cast<Bus*>(userdata);
    int suspending = 0;
    if (sd_bus_message_read(message, "b", &suspending) < 0) {
      return 0;  // a malformed signal is not ours to act on
    }
    (*self->handler)(suspending != 0);
    if (suspending) {
      self->ReleaseInhibitor();
    } else {
      self->TakeInhibitor();
    }
    return 0;
  }
};

PowerEvents::PowerEvents(Handler handler) : m_handler(std::move(handler)) {
  auto bus = std::make_unique<Bus>();
  bus->handler = &m_handler;
  if (sd_bus_open_system(&bus->bus) < 0) {
    bus->bus = nullptr;
    return;  // no system bus: no notifications
  }
  // Calls to logind must not hold up the end of the listening thread long.
  sd_bus_set_method_call_timeout(bus->bus, 2000000ULL);  // 2 s in µs
  // Subscribe before returning, so no notification after construction is
  // missed.
  if (sd_bus_match_signal(bus->bus, &bus->match, kLogin, kLoginPath, kManager, "PrepareForSleep",
                          &Bus::OnPrepareForSleep, bus.get()) < 0) {
    return;
  }
  Expected<int> stopFd = platform::MakeEventFd("power notifications");
  if (!stopFd) {
    platform::Diagnose("%s", stopFd.Error().c_str());
    return;
  }
  m_stopFd = *stopFd;
  m_bus = std::move(bus);
  m_listening = true;
  m_thread = std::thread([this] { Run(); });
}

PowerEvents::~PowerEvents() {
  if (m_thread.joinable()) {
    const std::uint64_t one = 1;
    while (::write(m_stopFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
    m_thread.join();
  }
  m_bus.reset();
  if (m_stopFd >= 0) {
    ::close(m_stopFd);
  }
}

void PowerEvents::Run() {
  m_bus->TakeInhibitor();
  for (;;) {
    const int processed = sd_bus_process(m_bus->bus, nullptr);
    if (processed < 0) {
      return;  // the bus went away: no more notifications
    }
    if (processed > 0) {
      continue;
    }
    pollfd fds[2] = {};
    fds[0].fd = sd_bus_get_fd(m_bus->bus);
    fds[0].events = static_cast<short>(sd_bus_get_events(m_bus->bus));
    fds[1].fd = m_stopFd;
    fds[1].events = POLLIN;
    int timeout = -1;
    std::uint64_t until = 0;
    if (sd_bus_get_timeout(m_bus->bus, &until) > 0 && until != UINT64_MAX) {
      timespec now{};
      ::clock_gettime(CLOCK_MONOTONIC, &now);
      const std::uint64_t nowUs = static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
                                  static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
      timeout =
          until <= nowUs
              ? 0
              : static_cast<int>(std::min<std::uint64_t>((until - nowUs + 999) / 1000, INT_MAX));
    }
    if (::poll(fds, 2, timeout) < 0 && errno != EINTR) {
      return;
    }
    if (fds[1].revents != 0) {
      return;
    }
  }
}

}  // namespace sys
