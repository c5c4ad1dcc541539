/*
 * Tests the system-information layer. It covers parsing of /proc/stat summary lines and the live
 * processor times, and the splitting of 100-nanosecond counts since 1601 into calendar fields. It
 * also checks calendar seconds and local time under a fixed time zone, mount-table parsing and
 * volume labels, and drive letters mapped to volumes with their free space. Table-driven tests
 * print each case's label or input when a check fails.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/statvfs.h>

#include <ctime>

#include "platform/sys/Sys.h"
#include "platform/sys/internal/MountTable.h"
#include "platform/sys/internal/ProcStat.h"

namespace {

using namespace sys;

// Joins the two 32-bit halves into one count, as FileTimeToSystemTime does.
ULONGLONG Units(const FILETIME& t) {
  return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// For the full line the fields are user, nice, system, idle, iowait, irq, softirq and steal. So
// idle is 400+5 = 405, kernel 30+6+7+405 = 448 and user 10+2 = 12, and the cpu0 line is not read.
// Four fields are enough, with the rest counting as 0: idle 4, kernel 3+4 = 7, user 1+2 = 3.
TEST(ProcessorTimes, SummaryLine) {
  struct Case {
    const char* label;
    const char* text;
    std::optional<CpuTicks> ticks;
  } cases[] = {
      {"full line", "cpu  10 2 30 400 5 6 7 8 0 0\ncpu0 1 1 1 1 1 1 1 1 0 0\n",
       CpuTicks{405, 448, 12}},
      {"old kernel, four fields", "cpu 1 2 3 4\n", CpuTicks{4, 7, 3}},
      {"counters past 32 bits", "cpu 4294967296 0 0 8589934592 0 0 0\n",
       CpuTicks{8589934592ULL, 8589934592ULL, 4294967296ULL}},
      {"too few fields", "cpu 1 2 3\n", std::nullopt},
      {"not the summary", "cpu0 1 2 3 4\n", std::nullopt},
      {"garbage", "cpu  x y z w\n", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto ticks = ParseProcStat(c.text);
    // Presence is compared first and asserted, so the field checks below never read an empty
    // optional.
    ASSERT_EQ(ticks.has_value(), c.ticks.has_value()) << c.label;
    if (ticks) {
      EXPECT_EQ(ticks->idle, c.ticks->idle) << c.label;
      EXPECT_EQ(ticks->kernel, c.ticks->kernel) << c.label;
      EXPECT_EQ(ticks->user, c.ticks->user) << c.label;
    }
  }
}

TEST(ProcessorTimes, LiveCountersGrowAndKernelHoldsIdle) {
  FILETIME idle1{}, kernel1{}, user1{};
  ASSERT_TRUE(GetSystemTimes(&idle1, &kernel1, &user1));
  // Kernel time includes idle time, so it can never be below it.
  EXPECT_GE(Units(kernel1), Units(idle1));
  EXPECT_GT(Units(kernel1) + Units(user1), 0u);
  // volatile keeps the compiler from dropping the loop, so some processor time passes between the
  // two readings.
  volatile double spin = 0;
  for (int i = 0; i < 5000000; ++i) spin = spin + i;  // let some processor time pass
  FILETIME idle2{}, kernel2{}, user2{};
  ASSERT_TRUE(GetSystemTimes(&idle2, &kernel2, &user2));
  // Counters since boot only grow, and ≥ allows for ticks that did not change during the loop.
  EXPECT_GE(Units(idle2), Units(idle1));
  EXPECT_GE(Units(kernel2) + Units(user2), Units(kernel1) + Units(user1));
  EXPECT_TRUE(GetSystemTimes(nullptr, nullptr, nullptr));
}

// Worked case for 1970: 116444736000000000 units are 11644473600000 ms, or 134774 days. Three
// centuries (109572 days) leave 25202, 17 four-year spans (24837) leave 365, and one more year
// leaves 0, giving 1970-01-01. (134774+1) mod 7 = 4, a Thursday.
TEST(SystemTime, SplitsCountsSince1601) {
  struct Case {
    ULONGLONG units;
    SYSTEMTIME expected;  // year, month, weekday, day, h, m, s, ms
  } cases[] = {
      {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
      {116444736000000000ULL, {1970, 1, 4, 1, 0, 0, 0, 0}},
      // 2000-02-29 12:34:56.789, a Tuesday in a leap year divisible by 400.
      {125963012967890000ULL, {2000, 2, 2, 29, 12, 34, 56, 789}},
      // 2100-03-01, after a century without a leap day: a Monday.
      {157520160000000000ULL, {2100, 3, 1, 1, 0, 0, 0, 0}},
      // A processor time of 1 h 2 min 3.456 s reads as 01:02:03.456.
      {37234560000ULL, {1601, 1, 1, 1, 1, 2, 3, 456}},
      {0x7FFFFFFFFFFFFFFFULL, {30828, 9, 4, 14, 2, 48, 5, 477}},
  };
  for (const auto& c : cases) {
    const FILETIME ft{static_cast<DWORD>(c.units), static_cast<DWORD>(c.units >> 32)};
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st)) << c.units;
    const auto& e = c.expected;
    EXPECT_EQ(std::vector<int>({st.wYear, st.wMonth, st.wDayOfWeek, st.wDay, st.wHour, st.wMinute,
                                st.wSecond, st.wMilliseconds}),
              std::vector<int>({e.wYear, e.wMonth, e.wDayOfWeek, e.wDay, e.wHour, e.wMinute,
                                e.wSecond, e.wMilliseconds}))
        << c.units;
  }
  // Bit 63 is set, the smallest count that is refused.
  const FILETIME tooLarge{0, 0x80000000u};
  SYSTEMTIME st{};
  EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &st));
}

TEST(SystemTime, CalendarSecondsAndLocalTime) {
  std::int64_t stored = 0;
  const std::int64_t now = _time64(&stored);
  EXPECT_EQ(now, stored);
  // A second may tick between the two clock reads.
  EXPECT_LE(std::abs(now - static_cast<std::int64_t>(std::time(nullptr))), 1);

  // With TZ set to UTC and tzset applied, local time equals UTC, so the fixed moment formats the
  // same on any machine.
  setenv("TZ", "UTC", 1);
  tzset();
  const std::int64_t moment = 951827696;  // 2000-02-29 12:34:56 UTC
  std::tm local{};
  ASSERT_EQ(_localtime64_s(&local, &moment), 0);
  char text[128];
  // strftime counts the characters written, without the terminating null.
  ASSERT_EQ(sys::strftime(text, sizeof text, "%H:%M:%S", &local), 8u);
  EXPECT_STREQ(text, "12:34:56");
  // "HH:MM:SS" needs 9 bytes including the null, so a 4-byte buffer yields 0.
  EXPECT_EQ(sys::strftime(text, 4, "%H:%M:%S", &local), 0u) << "a text that does not fit";
  EXPECT_NE(_localtime64_s(nullptr, &moment), 0);
}

TEST(Volumes, MountTableAndLabels) {
  // Of the five lines, "short line" has two fields and the blank one none, so three mounts remain.
  // proc is kept because ParseMounts does no filtering, and the last line needs no newline.
  const auto mounts = ParseMounts(
      "proc /proc proc rw 0 0\n"
      "/dev/sdb1 /media/My\\040Music\\134x ext4 rw 0 0\n"
      "short line\n"
      "\n"
      "server:/export /mnt/nfs nfs4 rw 0 0");
  ASSERT_EQ(mounts.size(), 3u);
  // \040 becomes a space and \134 a backslash.
  EXPECT_EQ(mounts[1].mountPoint, "/media/My Music\\x");
  EXPECT_EQ(mounts[2].type, "nfs4");

  for (const char* type : {"proc", "sysfs", "cgroup", "cgroup2", "devtmpfs", "tmpfs", "overlay"}) {
    EXPECT_TRUE(IsVirtualFileSystem(type)) << type;
  }
  for (const char* type : {"ext4", "btrfs", "xfs", "vfat", "nfs4", "fuse.sshfs"}) {
    EXPECT_FALSE(IsVirtualFileSystem(type)) << type;
  }

  struct Case {
    const char* mountPoint;
    const char* label;
  } labels[] = {{"/", "/"},
                {"/home", "home"},
                {"/media/backup", "backu"},
                {"/mnt/data/", "data"},
                {"/media/Müsik1", "Müsik"},
                {"/a/b c d e f", "b c d"}};
  // Labels keep five characters: "backup" loses its last letter, the two-byte ü in "Müsik1" stays
  // whole, and spaces count as characters.
  for (const auto& c : labels) {
    EXPECT_EQ(VolumeLabelOf(c.mountPoint), c.label) << c.mountPoint;
  }
}

TEST(Volumes, DriveLettersMapToVolumes) {
  const auto volumes = Volumes();
  ASSERT_FALSE(volumes.empty());
  EXPECT_EQ(volumes[0].mountPoint, "/");
  EXPECT_EQ(volumes[0].label, "/");
  EXPECT_LE(volumes.size(), 24u);

  struct statvfs root {};
  ASSERT_EQ(::statvfs("/", &root), 0);
  ULARGE_INTEGER available{}, total{}, free{};
  // A letter root in each of its spellings, and the absolute path "/", all reach the root volume.
  for (const char* name : {"C:\\", "c:", "C:/", "/"}) {
    ASSERT_TRUE(GetDiskFreeSpaceExA(name, &available, &total, &free)) << name;
    EXPECT_EQ(total.QuadPart, static_cast<ULONGLONG>(root.f_blocks) * root.f_frsize) << name;
    EXPECT_LE(available.QuadPart, free.QuadPart) << name;
    EXPECT_LE(free.QuadPart, total.QuadPart) << name;
  }
  EXPECT_TRUE(GetDiskFreeSpaceExA("C:\\", nullptr, nullptr, nullptr));

  // The letter right after the last volume: with 3 volumes (C, D, E) that is F, which has none.
  const std::string past = std::string(1, static_cast<char>('C' + volumes.size())) + ":\\";
  EXPECT_EQ(GetDiskFreeSpaceExA(past.c_str(), &available, &total, &free) != FALSE,
            volumes.size() == 24)
      << past;
  // "A:\" and "B:" lie below C and are not absolute paths either. "CC:\" is too long for a root,
  // and "/no/such/folder" fails in statvfs.
  for (const char* bad : {"A:\\", "B:", "relative/path", "", "/no/such/folder", "CC:\\"}) {
    EXPECT_FALSE(GetDiskFreeSpaceExA(bad, &available, &total, &free)) << bad;
  }
}

}  // namespace
