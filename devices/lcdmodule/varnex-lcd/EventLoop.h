#pragma once
// A small poll(2) loop: the module program is single-threaded, and every
// socket, the terminal and the signals are descriptors it waits on.

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace lcdmodule {

using Clock = std::chrono::steady_clock;

class EventLoop {
 public:
  using Handler = std::function<void(short revents)>;

  // Watches `fd` for `events`; a later Watch of the same fd replaces it.
  void Watch(int fd, short events, Handler handler);
  void SetEvents(int fd, short events);
  void Unwatch(int fd);

  // Waits until a descriptor is ready or `wakeAt` passes, then runs the
  // handlers of the ready descriptors. Handlers may watch and unwatch freely:
  // a descriptor unwatched (or replaced) during the round is not called.
  void RunOnce(std::optional<Clock::time_point> wakeAt);

  // The wait of RunOnce, poll(2) unless set (a window's thread waits in the
  // platform's message wait instead).
  using Wait = std::function<int(pollfd* fds, std::size_t count, int timeoutMs)>;
  void SetWait(Wait wait) { m_wait = std::move(wait); }

 private:
  struct Entry {
    short events;
    std::uint64_t serial;
    Handler handler;
  };
  std::map<int, Entry> m_entries;
  std::uint64_t m_nextSerial = 1;
  Wait m_wait;
};

}  // namespace lcdmodule
