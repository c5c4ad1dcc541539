#pragma once
// The free-space text under a drive's pie: whole mebibytes, or gibibytes and
// tebibytes with one decimal below 10.24 units.

#include <string>

#include "platform/Types.h"

namespace halvent {

// "700M", "1.9G", "48G", "1.9T", "19T". Divisions truncate; the limits of the
// one-decimal forms are 10.24 units cut to whole mebibytes (10485 MiB,
// 10737418 MiB), so 10240 to 10484 MiB still read 10.0G to 10.2G.
std::string FormatFreeSpace(ULONGLONG bytes);

}  // namespace halvent
