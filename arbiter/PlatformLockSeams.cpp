#include "arbiter/internal/PlatformLockSeams.h"

#include "arbiter/internal/LockPause.h"
#include "platform/user/Messages.h"
#include "platform/user/User.h"

namespace arbiter {

DisplayLock::Seams PlatformLockSeams() {
  return {
      [](const char* windowClass, const char* windowCaption) {
        return user::FindWindowA(windowClass, windowCaption);
      },
      // SendMessageA returns only once the holder's thread has handled the
      // request; while waiting, this thread still answers requests sent to its
      // own windows, so two clients closing each other both go on.
      [](HWND window) { user::SendMessageA(window, user::WM_CLOSE, 0, 0); },
      [](DWORD milliseconds) { LockPause(milliseconds); },
  };
}

}  // namespace arbiter
