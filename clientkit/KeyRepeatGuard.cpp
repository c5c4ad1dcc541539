/*
 * Lets a key pass when it differs from the last passed key or when the clock has moved more than
 * one second past the last pass.
 */
#include "clientkit/KeyRepeatGuard.h"

#include <ctime>
#include <utility>

namespace clientkit {

KeyRepeatGuard::KeyRepeatGuard(Clock clock) : m_clock(std::move(clock)), m_lastTime(StartTime()) {
  if (!m_clock) {
    m_clock = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
  }
}

std::int64_t KeyRepeatGuard::StartTime() {
  std::tm start{};
  start.tm_year = 80;
  start.tm_mon = 0;
  start.tm_mday = 1;
  // -1 lets mktime work out daylight saving itself.
  start.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&start));
}

bool KeyRepeatGuard::Pass(std::int16_t key) {
  const std::int64_t now = m_clock();
  // Last pass at 100: the same key at 101 fails, at 102 passes.
  if (now > m_lastTime + 1 || key != m_lastKey) {
    m_lastTime = now;
    m_lastKey = key;
    return true;
  }
  return false;
}

}  // namespace clientkit
