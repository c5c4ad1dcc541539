#pragma once
// The default display application: the program that should own the display
// when nobody else does, recorded as "DefaultApp" in section "General" of
// "Varnex.ini" and started when a client leaves.

#include <string>

#include "platform/Types.h"

namespace arbiter {

// Records `exePath` unchanged (an empty text stores an empty value). A write
// that fails is not reported.
void SetDefaultApp(const std::string& exePath);

// Starts the recorded program unless it is empty or is `thisExePath` (letters
// compared without regard to case, paths not normalised). True when a start
// was attempted, whether or not the program really started.
bool StartDefaultApp(HWND owner, const std::string& thisExePath);

}  // namespace arbiter
