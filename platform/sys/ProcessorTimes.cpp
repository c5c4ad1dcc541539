/*
 * Reads the total "cpu" line of /proc/stat and gives idle, kernel and user time as FILETIME values
 * in 100 ns units. ParseProcStat turns the line into tick counts, and GetSystemTimes scales them
 * by the system's ticks per second.
 */
#include <unistd.h>

#include <charconv>
#include <string>

#include "platform/file/AtomicFile.h"
#include "platform/sys/Sys.h"
#include "platform/sys/internal/ProcStat.h"

namespace sys {
namespace {

// Splits the 64-bit count into the two 32-bit halves of a FILETIME; a null target is skipped.
void Store(FILETIME* out, ULONGLONG value) {
  if (out != nullptr) {
    out->dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
    out->dwHighDateTime = static_cast<DWORD>(value >> 32);
  }
}

}  // namespace

// Only the first line is read, and it must start with "cpu ", not a per-processor "cpu0". Up to
// seven numbers are read, at least four must be present, and missing ones count as zero. Kernel
// time includes idle time. Example: "cpu 10 2 30 100 5 0 1" gives idle 105, kernel 30+0+1+105=136
// and user 12.
std::optional<CpuTicks> ParseProcStat(std::string_view text) {
  const size_t eol = text.find('\n');
  std::string_view line = text.substr(0, eol);
  if (line.substr(0, 4) != "cpu ") {
    return std::nullopt;
  }
  line.remove_prefix(4);
  ULONGLONG fields[7] = {};
  int count = 0;
  while (count < 7) {
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.empty()) break;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), fields[count]);
    // Any field that is not a number fails the whole parse.
    if (ec != std::errc()) {
      return std::nullopt;
    }
    line.remove_prefix(static_cast<size_t>(end - line.data()));
    ++count;
  }
  if (count < 4) {
    return std::nullopt;
  }
  const auto [user, nice, system, idle, iowait, irq, softirq] = fields;
  CpuTicks ticks;
  ticks.idle = idle + iowait;
  ticks.kernel = system + irq + softirq + ticks.idle;
  ticks.user = user + nice;
  return ticks;
}

BOOL GetSystemTimes(FILETIME* idle, FILETIME* kernel, FILETIME* user) {
  std::string text;
  int error = 0;
  if (file::ReadWholeFile("/proc/stat", text, error) != file::ReadResult::kRead) {
    return FALSE;
  }
  const auto ticks = ParseProcStat(text);
  const long perSecond = ::sysconf(_SC_CLK_TCK);
  if (!ticks || perSecond <= 0) {
    return FALSE;
  }
  // At 100 ticks per second, each tick is 10,000,000/100 = 100,000 units, which is 10 ms.
  const ULONGLONG unitsPerTick = 10000000ULL / static_cast<ULONGLONG>(perSecond);
  Store(idle, ticks->idle * unitsPerTick);
  Store(kernel, ticks->kernel * unitsPerTick);
  Store(user, ticks->user * unitsPerTick);
  return TRUE;
}

}  // namespace sys
