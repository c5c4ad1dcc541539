#pragma once
// System information the home screen shows: processor times, the volumes that
// stand for drive letters and their free space, and the calendar time.
// Sleep and wake notifications are in PowerEvents.h.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace sys {

// A count of 100-nanosecond units, as two halves.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1..12
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

using ::ULARGE_INTEGER;

// Processor times since boot summed over all processors, from /proc/stat:
// idle (idle + iowait), kernel (system + irq + softirq, plus the idle time,
// which the kernel time includes) and user (user + nice). Any pointer may be
// null. FALSE when the counters cannot be read.
BOOL GetSystemTimes(FILETIME* idle, FILETIME* kernel, FILETIME* user);

// Splits a count of 100-nanosecond units since 1601-01-01 00:00 into calendar
// fields. FALSE for counts of 2^63 and above.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);

// A mounted real file system standing for a drive letter.
struct Volume {
  std::string mountPoint;
  std::string label;  // "/" for the root, else the mount point's last name cut to five characters
};

// The volumes for the letters "C" to "Z" in letter order: "/" first, then the
// other mounted real file systems (pseudo and virtual ones such as proc,
// sysfs, cgroup, devtmpfs, tmpfs and overlay left out, each file system
// once) in mount order; at most 24.
std::vector<Volume> Volumes();

// Free space of a volume: `directory` is a drive root ("C:\", "D:" …, the
// letter's volume from Volumes()) or an absolute path on the volume. Bytes
// available to the caller, total bytes and total free bytes; any pointer may
// be null. FALSE for a letter without a volume or a path that cannot be
// queried.
BOOL GetDiskFreeSpaceExA(LPCSTR directory, ULARGE_INTEGER* freeBytesAvailable,
                         ULARGE_INTEGER* totalBytes, ULARGE_INTEGER* totalFreeBytes);

// The calendar time in whole seconds since 1970-01-01 UTC; also stored in
// `*timer` when not null.
std::int64_t _time64(std::int64_t* timer);

// The local time of `*timer` into `*result`; 0 on success, else an errno
// value (EINVAL for null pointers or a time that cannot be converted).
int _localtime64_s(std::tm* result, const std::int64_t* timer);

// Formats a broken-down time with the strftime rules; 0 when the text does
// not fit.
using std::strftime;

}  // namespace sys
