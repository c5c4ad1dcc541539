/*
 * Sleeps for the given pause using the platform's sleep call.
 */
#include "arbiter/internal/LockPause.h"

#include "platform/shell/Shell.h"

namespace arbiter {

void LockPause(DWORD milliseconds) {
  shell::Sleep(milliseconds);
}

}  // namespace arbiter
