#pragma once
// The display lock's view of the world as the control really uses it.

#include "arbiter/internal/DisplayLock.h"

namespace arbiter {

// FindWindowA for the holder's window, a synchronous WM_CLOSE as the close
// request, and the platform's Sleep (see LockPause.h).
DisplayLock::Seams PlatformLockSeams();

}  // namespace arbiter
