/*
 * Tests KeyRepeatGuard's pass-or-ignore decisions with an injected clock. Each case builds a fresh
 * guard whose clock reads a local `now`, sets `now` to each press's time, and then checks Pass.
 * The cases show that a different key passes at once. A repeat of the last passed key passes only
 * two seconds after that pass, because ignored presses leave the stored time alone. Two further
 * tests check the starting state and the default calendar clock.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "clientkit/KeyRepeatGuard.h"

namespace {

struct Press {
  std::int64_t time;
  std::int16_t key;
  bool passes;
};

struct Case {
  const char* name;
  std::vector<Press> presses;
};

TEST(KeyRepeatGuard, PressSequences) {
  // An arbitrary calendar-time base; failure messages print times relative to it, so "at 1" means
  // t + 1.
  constexpr std::int64_t t = 1'700'000'000;
  const std::vector<Case> cases = {
      {"first key after start passes", {{t, 5, true}}},
      {"key 0 at start passes too", {{t, 0, true}}},
      {"same second ignored", {{t, 5, true}, {t, 5, false}}},
      {"next second ignored", {{t, 5, true}, {t + 1, 5, false}}},
      {"two seconds pass", {{t, 5, true}, {t + 2, 5, true}}},
      {"ignored press does not move the time", {{t, 5, true}, {t + 1, 5, false}, {t + 2, 5, true}}},
      {"another key between lets the first through",
       {{t, 5, true}, {t, 7, true}, {t, 5, true}, {t, 5, false}}},
      {"unknown name updates guard: same code ignored", {{t, 9, true}, {t, 9, false}}},
      {"unknown name updates guard: other code passes", {{t, 9, true}, {t, 10, true}}},
  };
  for (const Case& c : cases) {
    std::int64_t now = 0;
    // The clock lambda captures `now` by reference, so the assignment before each Pass is what the
    // guard reads.
    clientkit::KeyRepeatGuard guard([&now] { return now; });
    for (const Press& p : c.presses) {
      now = p.time;
      EXPECT_EQ(guard.Pass(p.key), p.passes) << c.name << " at " << p.time - t << " key " << p.key;
    }
  }
}

TEST(KeyRepeatGuard, StartsAtKeyMinusOneIn1980) {
  clientkit::KeyRepeatGuard guard([] { return std::int64_t{0}; });
  EXPECT_EQ(guard.LastKey(), -1);
  // Local midnight of 1 January 1980 lies within a day of 315532800 (UTC).
  EXPECT_NEAR(static_cast<double>(guard.LastTime()), 315532800.0, 14 * 3600.0);
  // Even a clock that reads the start time itself lets key -1 through only
  // after two seconds, but any real key passes at once.
  clientkit::KeyRepeatGuard same([] { return clientkit::KeyRepeatGuard::StartTime(); });
  // Key -1 matches the starting LastKey, and zero seconds have elapsed since the start time, so it
  // is ignored; key 3 differs and passes.
  EXPECT_FALSE(same.Pass(-1));
  EXPECT_TRUE(same.Pass(3));
}

TEST(KeyRepeatGuard, DefaultClockIsCalendarTime) {
  clientkit::KeyRepeatGuard guard;
  EXPECT_TRUE(guard.Pass(1));
  // Any current calendar time in seconds exceeds this bound; a zero or fake clock would not.
  EXPECT_GT(guard.LastTime(), 1'600'000'000);
}

}  // namespace
