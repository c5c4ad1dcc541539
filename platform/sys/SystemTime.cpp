#include <cerrno>
#include <ctime>

#include "platform/sys/Sys.h"

namespace sys {
namespace {

constexpr ULONGLONG kUnitsPerMs = 10000;
constexpr ULONGLONG kMsPerDay = 86400000;

// Civil date of a day count since 1601-01-01 (a Monday), in the proleptic
// Gregorian calendar: steps of 400, 100, 4 and 1 years.
void SplitDays(ULONGLONG days, SYSTEMTIME& out) {
  out.wDayOfWeek = static_cast<WORD>((days + 1) % 7);
  ULONGLONG year = 1601;
  // Step 1: whole 400-year cycles of 146097 days.
  year += (days / 146097) * 400;
  days %= 146097;
  // Step 2: centuries of 36524 days (the fourth may hold the cycle's leap day).
  ULONGLONG centuries = days / 36524;
  if (centuries == 4) centuries = 3;
  year += centuries * 100;
  days -= centuries * 36524;
  // Step 3: four-year spans of 1461 days.
  year += (days / 1461) * 4;
  days %= 1461;
  // Step 4: single years of 365 days (the fourth may hold the leap day).
  ULONGLONG years = days / 365;
  if (years == 4) years = 3;
  year += years;
  days -= years * 365;

  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  static const ULONGLONG kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  while (true) {
    const ULONGLONG length = kMonthDays[month] + ((month == 1 && leap) ? 1u : 0u);
    if (days < length) break;
    days -= length;
    ++month;
  }
  out.wYear = static_cast<WORD>(year);
  out.wMonth = static_cast<WORD>(month + 1);
  out.wDay = static_cast<WORD>(days + 1);
}

}  // namespace

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
  if (fileTime == nullptr || systemTime == nullptr) {
    return FALSE;
  }
  const ULONGLONG units =
      (static_cast<ULONGLONG>(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime;
  if (units >> 63) {
    return FALSE;
  }
  const ULONGLONG ms = units / kUnitsPerMs;
  const ULONGLONG ofDay = ms % kMsPerDay;
  SplitDays(ms / kMsPerDay, *systemTime);
  systemTime->wHour = static_cast<WORD>(ofDay / 3600000);
  systemTime->wMinute = static_cast<WORD>(ofDay / 60000 % 60);
  systemTime->wSecond = static_cast<WORD>(ofDay / 1000 % 60);
  systemTime->wMilliseconds = static_cast<WORD>(ofDay % 1000);
  return TRUE;
}

std::int64_t _time64(std::int64_t* timer) {
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  if (timer != nullptr) {
    *timer = now;
  }
  return now;
}

int _localtime64_s(std::tm* result, const std::int64_t* timer) {
  if (result == nullptr || timer == nullptr) {
    return EINVAL;
  }
  const std::time_t value = static_cast<std::time_t>(*timer);
  if (::localtime_r(&value, result) == nullptr) {
    return EINVAL;
  }
  return 0;
}

}  // namespace sys
