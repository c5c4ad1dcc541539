#pragma once
// The processor counters of /proc/stat, in clock ticks.

#include <optional>
#include <string_view>

#include "platform/Types.h"

namespace sys {

struct CpuTicks {
  ULONGLONG idle = 0;    // idle + iowait
  ULONGLONG kernel = 0;  // system + irq + softirq + idle + iowait
  ULONGLONG user = 0;    // user + nice
};

// Reads the summary line "cpu  user nice system idle iowait irq softirq …".
// Kernels before 2.6 lack the last three fields; they count as 0.
std::optional<CpuTicks> ParseProcStat(std::string_view text);

}  // namespace sys
