#pragma once
// The pauses of Lock (100 ms between passes, 1000 ms after taking the
// display), slept on the platform.

#include "platform/Types.h"

namespace arbiter {

// The name of the test-only time divisor. Tests that run the real control
// across processes set it (a whole number from 1 to 1000) so that the pauses
// shrink and a race of many take-overs stays quick. Nothing else sets it, so
// the control's own timings are exactly 100 ms and 1000 ms.
inline constexpr char kTestTimeDivisorVariable[] = "VARNEX_TEST_TIME_DIVISOR";

// Sleeps `milliseconds` divided by the test-only divisor, if one is set.
void LockPause(DWORD milliseconds);

}  // namespace arbiter
