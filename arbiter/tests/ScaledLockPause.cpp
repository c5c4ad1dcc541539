// LockPause of the tests' build of the control module: the pauses divided by
// the test time divisor, when one is set.

#include "arbiter/tests/ScaledLockPause.h"

#include <cstdlib>

#include "arbiter/internal/LockPause.h"
#include "platform/shell/Shell.h"

namespace arbiter {
namespace {

DWORD TestTimeDivisor() {
  const char* text = std::getenv(kTestTimeDivisorVariable);
  if (text == nullptr) {
    return 1;
  }
  char* end = nullptr;
  const long divisor = std::strtol(text, &end, 10);
  return (end != text && *end == '\0' && divisor >= 1 && divisor <= 1000)
             ? static_cast<DWORD>(divisor)
             : 1;
}

}  // namespace

void LockPause(DWORD milliseconds) {
  shell::Sleep(milliseconds / TestTimeDivisor());
}

}  // namespace arbiter
