/*
 * Keeps a map from descriptor to wanted events and handler, polls them all in RunOnce and calls
 * the handler of each ready one. Serials stamped by Watch let a round skip entries that earlier
 * handlers replaced or removed.
 */
#include "devices/lcdmodule/varnex-lcd/EventLoop.h"

#include <cerrno>
#include <vector>

namespace lcdmodule {

void EventLoop::Watch(int fd, short events, Handler handler) {
  // A fresh serial even for the same fd, so a replacement made mid-round gets none of that round's
  // revents.
  m_entries[fd] = Entry{events, m_nextSerial++, std::move(handler)};
}

void EventLoop::SetEvents(int fd, short events) {
  if (auto it = m_entries.find(fd); it != m_entries.end()) {
    it->second.events = events;
  }
}

void EventLoop::Unwatch(int fd) {
  m_entries.erase(fd);
}

void EventLoop::RunOnce(std::optional<Clock::time_point> wakeAt) {
  std::vector<pollfd> fds;
  std::vector<std::uint64_t> serials;
  fds.reserve(m_entries.size());
  for (const auto& [fd, entry] : m_entries) {
    fds.push_back(pollfd{fd, entry.events, 0});
    serials.push_back(entry.serial);
  }
  int timeoutMs = -1;
  if (wakeAt) {
    // Rounded up, so with 2.3 ms left it waits 3 ms and does not wake just before the deadline; a
    // passed deadline polls with 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - Clock::now()).count();
    timeoutMs = left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
  }
  const int ready = m_wait ? m_wait(fds.data(), fds.size(), timeoutMs)
                           : ::poll(fds.data(), fds.size(), timeoutMs);
  if (ready <= 0) {
    return;  // timeout, or EINTR: the caller looks at its deadlines again
  }
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents == 0) {
      continue;
    }
    auto it = m_entries.find(fds[i].fd);
    if (it == m_entries.end() || it->second.serial != serials[i]) {
      continue;
    }
    // Copy: the handler may unwatch its own descriptor.
    Handler handler = it->second.handler;
    handler(fds[i].revents);
  }
}

}  // namespace lcdmodule
