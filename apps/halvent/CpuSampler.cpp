/*
 * Reads the system's processor times as 64-bit counts and turns two successive readings into a
 * load percentage. Each Sample call keeps its readings as the base for the next, so the first call
 * yields no load.
 */
#include "apps/halvent/CpuSampler.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/sys/Sys.h"

namespace halvent {
namespace {

ULONGLONG Units(const sys::FILETIME& time) {
  // The high half is shifted into the top 32 bits, and the unsigned low half fills the rest
  // without sign bits.
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

std::int64_t Difference(ULONGLONG now, ULONGLONG before) {
  // The unsigned subtraction wraps, and the cast makes a counter that stepped back a negative
  // difference.
  return static_cast<std::int64_t>(now - before);
}

}  // namespace

std::optional<ProcessorTimes> ReadProcessorTimes() {
  sys::FILETIME idle{};
  sys::FILETIME kernel{};
  sys::FILETIME user{};
  if (!sys::GetSystemTimes(&idle, &kernel, &user)) {
    return std::nullopt;
  }
  return ProcessorTimes{Units(idle), Units(kernel), Units(user)};
}

std::optional<int> CpuSampler::Sample(const ProcessorTimes& now) {
  std::optional<int> load;
  if (m_previous) {
    const std::int64_t idle = Difference(now.idle, m_previous->idle);
    const std::int64_t total =
        Difference(now.kernel, m_previous->kernel) + Difference(now.user, m_previous->user);
    if (total > 0) {
      // Idle differences too large to multiply lie far outside 0..100 anyway.
      constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 100;
      // With idle 30 and kernel plus user 100, the load is 100 - 3000 / 100 = 70.
      const std::int64_t percent = idle > kLimit    ? 0
                                   : idle < -kLimit ? 100
                                                    : 100 - (idle * 100) / total;
      load = static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100));
    }
  }
  m_previous = now;
  return load;
}

}  // namespace halvent
