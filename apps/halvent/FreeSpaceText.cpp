#include "apps/halvent/FreeSpaceText.h"

#include <cstdint>
#include <cstdio>

namespace halvent {

std::string FormatFreeSpace(ULONGLONG bytes) {
  // Whole mebibytes. Kept in 64 bits: a 32-bit count would turn volumes of
  // 2 PiB and more into negative megabytes.
  const std::int64_t m = static_cast<std::int64_t>(bytes >> 20);
  constexpr std::int64_t kGiB = 1024;
  constexpr std::int64_t kTiB = 1048576;
  char text[32];
  if (m < kGiB) {
    std::snprintf(text, sizeof text, "%lldM", static_cast<long long>(m));
  } else if (m < 10485) {
    std::snprintf(text, sizeof text, "%lld.%lldG", static_cast<long long>(m / kGiB),
                  static_cast<long long>((m * 10 / kGiB) % 10));
  } else if (m < kTiB) {
    std::snprintf(text, sizeof text, "%lldG", static_cast<long long>(m / kGiB));
  } else if (m < 10737418) {
    std::snprintf(text, sizeof text, "%lld.%lldT", static_cast<long long>(m / kTiB),
                  static_cast<long long>((m * 10 / kTiB) % 10));
  } else {
    std::snprintf(text, sizeof text, "%lldT", static_cast<long long>(m / kTiB));
  }
  return text;
}

}  // namespace halvent
