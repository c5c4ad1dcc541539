#pragma once
// The pauses of Lock (100 ms between passes, 1000 ms after taking the
// display), slept on the platform.
//
// The shipped module sleeps them exactly (LockPause.cpp); the tests' build of
// the module links a scaled variant instead (tests/ScaledLockPause.cpp).

#include "platform/Types.h"

namespace arbiter {

void LockPause(DWORD milliseconds);

}  // namespace arbiter
