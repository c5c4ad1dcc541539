#pragma once
// The repeat guard of a client that acts on remote-control keys: holding a
// key down raises OnKeyPress again and again, and a non-repeatable command
// must pass once, then again only when the next second but one has begun or
// another key came in between. Touched only by the key handler, whose events
// arrive one after the other, so it takes no lock.

#include <cstdint>
#include <functional>

namespace clientkit {

class KeyRepeatGuard {
 public:
  // Calendar time in whole seconds since 1 January 1970.
  using Clock = std::function<std::int64_t()>;

  // `clock` defaults to the system's calendar time.
  explicit KeyRepeatGuard(Clock clock = {});

  // True when the command of `key` is to be carried out now; the guard then
  // remembers the key and the time. Called for names without a command too,
  // so that they update the guard as well.
  bool Pass(std::int16_t key);

  std::int16_t LastKey() const { return m_lastKey; }
  std::int64_t LastTime() const { return m_lastTime; }

  // Local midnight of 1 January 1980: the time the guard starts with, so
  // that the first key after start always passes.
  static std::int64_t StartTime();

 private:
  Clock m_clock;
  std::int16_t m_lastKey = -1;
  std::int64_t m_lastTime;
};

}  // namespace clientkit
