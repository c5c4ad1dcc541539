// The measured parts of the clock frame: free-space texts, the processor
// load between frames, the drive slots with their legend and the pies.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "apps/halvent/CpuSampler.h"
#include "apps/halvent/DriveSlots.h"
#include "apps/halvent/FreeSpaceText.h"
#include "apps/halvent/PieGeometry.h"

namespace halvent {
namespace {

constexpr ULONGLONG kMiB = 1ULL << 20;

TEST(FreeSpaceText, UnitsAndDecimalsAtTheirLimits) {
  const struct {
    ULONGLONG bytes;
    const char* text;
  } cases[] = {
      {0, "0M"},
      {700 * kMiB, "700M"},
      {1023 * kMiB + kMiB - 1, "1023M"},  // part of a mebibyte does not count
      {1024 * kMiB, "1.0G"},
      {2000 * kMiB, "1.9G"},
      {10240 * kMiB, "10.0G"},
      {10484 * kMiB, "10.2G"},
      {10485 * kMiB, "10G"},
      {50000 * kMiB, "48G"},
      {1048575 * kMiB, "1023G"},
      {1048576 * kMiB, "1.0T"},
      {2000000 * kMiB, "1.9T"},
      {10737417 * kMiB, "10.2T"},
      {10737418 * kMiB, "10T"},
      {20000000 * kMiB, "19T"},
      {(1ULL << 31) * kMiB, "2048T"},  // 2 PiB: past a 32-bit count of mebibytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFreeSpace(c.bytes), c.text) << c.bytes / kMiB << " MiB";
  }
}

// Counters in milliseconds, as 100-nanosecond units.
ProcessorTimes Ms(ULONGLONG idle, ULONGLONG kernel, ULONGLONG user) {
  return ProcessorTimes{idle * 10000, kernel * 10000, user * 10000};
}

TEST(CpuSampler, LoadBetweenFramesFromTheWholeCounters) {
  constexpr ULONGLONG kHour = 3600000;
  const struct {
    const char* name;
    ProcessorTimes before;
    ProcessorTimes now;
    std::optional<int> load;
  } cases[] = {
      {"half busy", Ms(1000, 3000, 1000), Ms(1500, 3800, 1200), 50},
      {"truncates toward zero", Ms(0, 0, 0), Ms(333, 700, 300), 67},
      {"idle throughout", Ms(5000, 6000, 100), Ms(6000, 7000, 100), 0},
      // The idle counter did not move: fully busy, not "no load".
      {"busy throughout", Ms(5000, 6000, 100), Ms(5000, 6500, 600), 100},
      // Cut to its last hour, the kernel counter would have stepped back by
      // nearly an hour here and given a wrong load.
      {"kernel passes an hour", Ms(kHour - 9000, kHour - 1000, 100),
       Ms(kHour - 8500, kHour + 1000, 100), 75},
      {"idle passes an hour", Ms(kHour - 200, 2 * kHour, 100),
       Ms(kHour + 600, 2 * kHour + 1000, 100), 20},
      {"no time passed", Ms(100, 200, 300), Ms(100, 200, 300), std::nullopt},
      {"counters stepped back", Ms(100, 900, 300), Ms(100, 200, 300), std::nullopt},
      {"idle ran ahead of the total", Ms(0, 0, 0), Ms(3000, 1000, 0), 0},
      {"idle stepped back", Ms(5000, 6000, 0), Ms(4000, 7000, 0), 100},
  };
  for (const auto& c : cases) {
    CpuSampler sampler;
    EXPECT_EQ(sampler.Sample(c.before), std::nullopt) << c.name << ": first readings";
    EXPECT_EQ(sampler.Sample(c.now), c.load) << c.name;
  }
}

TEST(CpuSampler, EachReadingBecomesTheNextBase) {
  CpuSampler sampler;
  EXPECT_EQ(sampler.Sample(Ms(0, 1000, 0)), std::nullopt);
  EXPECT_EQ(sampler.Sample(Ms(0, 1000, 0)), std::nullopt);  // stored even without a load
  EXPECT_EQ(sampler.Sample(Ms(500, 2000, 0)), 50);
  EXPECT_EQ(sampler.Sample(Ms(1400, 3000, 0)), 10);
}

TEST(CpuSampler, ReadsTheSystemCounters) {
  const auto first = ReadProcessorTimes();
  ASSERT_TRUE(first.has_value());
  EXPECT_GE(first->kernel, first->idle);  // the kernel time includes the idle time
}

// Volumes standing for letters, by letter; a missing letter does not answer.
DriveQuery Drives(std::map<char, DriveReading> drives) {
  return [drives = std::move(drives)](char letter) -> std::optional<DriveReading> {
    auto it = drives.find(letter);
    if (it == drives.end()) return std::nullopt;
    return it->second;
  };
}

DriveReading Volume(const char* label, ULONGLONG total = 100 * kMiB, ULONGLONG free = 25 * kMiB) {
  return DriveReading{label, free, total, free};
}

TEST(DriveSlots, SlotsAndLegendForZeroToFiveVolumes) {
  const char* labels[] = {"/", "home", "data", "media", "backu"};
  for (int volumes = 0; volumes <= 5; ++volumes) {
    std::map<char, DriveReading> drives;
    for (int i = 0; i < volumes; ++i) drives['C' + i] = Volume(labels[i]);
    const DriveSlotPlan plan = PlanDriveSlots(Drives(drives));
    const int used = std::min(volumes, 4);
    ASSERT_EQ(static_cast<int>(plan.slots.size()), used) << volumes << " volumes";
    for (int i = 0; i < used; ++i) {
      EXPECT_EQ(plan.slots[i].right, 36 + 32 * i);
      EXPECT_EQ(plan.slots[i].label, labels[i]);
    }
    if (volumes < 4) {
      EXPECT_EQ(plan.legendLeft, used * 32 + 4) << volumes << " volumes";
    } else {
      EXPECT_EQ(plan.legendLeft, std::nullopt) << volumes << " volumes";
    }
  }
}

TEST(DriveSlots, MissingLettersAreSkippedAndAnEmptyVolumeEndsTheScan) {
  const struct {
    const char* name;
    std::map<char, DriveReading> drives;
    std::vector<std::string> labels;
  } cases[] = {
      {"D absent", {{'C', Volume("c")}, {'E', Volume("e")}}, {"c", "e"}},
      {"size 0 stops", {{'C', Volume("c")}, {'D', Volume("d", 0, 0)}, {'E', Volume("e")}}, {"c"}},
      {"size 0 first", {{'C', Volume("c", 0, 0)}, {'D', Volume("d")}}, {}},
      {"only Z", {{'Z', Volume("z")}}, {"z"}},
  };
  for (const auto& c : cases) {
    const DriveSlotPlan plan = PlanDriveSlots(Drives(c.drives));
    std::vector<std::string> labels;
    for (const auto& slot : plan.slots) labels.push_back(slot.label);
    EXPECT_EQ(labels, c.labels) << c.name;
    EXPECT_EQ(plan.legendLeft, static_cast<int>(labels.size()) * 32 + 4) << c.name;
  }
}

TEST(DriveSlots, FreeTextIsTheUsersShareAndThePieTheUsedShare) {
  // 40 GiB total, 10 GiB free of which 2 GiB are reserved for the system.
  const DriveReading reading{"/", 8 * kMiB * 1024, 40 * kMiB * 1024, 10 * kMiB * 1024};
  const DriveSlotPlan plan = PlanDriveSlots(Drives({{'C', reading}}));
  ASSERT_EQ(plan.slots.size(), 1u);
  EXPECT_EQ(plan.slots[0].freeText, "8.0G");
  EXPECT_DOUBLE_EQ(plan.slots[0].usedFraction, 0.75);
}

TEST(DriveSlots, TheSystemsVolumesAnswerUnderTheirLabels) {
  const DriveQuery query = SystemDriveQuery();
  const auto root = query('C');
  ASSERT_TRUE(root.has_value());
  EXPECT_EQ(root->label, "/");
  EXPECT_GT(root->totalBytes, 0u);
  EXPECT_EQ(query('B'), std::nullopt);
}

TEST(PieGeometry, EndPointsForUsedFractions) {
  const struct {
    double used;
    POINT end;  // relative to the centre (X - 16, 45)
  } cases[] = {
      {0.0, {11, -1}},   // horizontal radius: lifted one row
      {0.25, {0, -10}},  // sin(pi/2 - 3e-7) * 11 truncates to 10
      {0.5, {-10, -1}},  // back on the horizontal: lifted again
      {1.0, {10, 1}},    // capped at 98 percent: just below three o'clock
      {3.0, {10, 1}},    // a used share past 1 is capped the same way
  };
  for (const int right : {36, 68, 100, 132}) {
    for (const auto& c : cases) {
      const PieGeometry pie = PieFor(right, c.used);
      EXPECT_EQ(pie.square.left, right - 27);
      EXPECT_EQ(pie.square.top, 34);
      EXPECT_EQ(pie.square.right, right - 5);
      EXPECT_EQ(pie.square.bottom, 56);
      EXPECT_EQ(pie.start.x, right - 5);
      EXPECT_EQ(pie.start.y, 45);
      EXPECT_EQ(pie.end.x, right - 16 + c.end.x) << "used " << c.used;
      EXPECT_EQ(pie.end.y, 45 + c.end.y) << "used " << c.used;
    }
  }
}

TEST(PieGeometry, LoadBarTicks) {
  const struct {
    int load;
    int lastTick;
  } cases[] = {{-5, 0}, {0, 0}, {1, 2}, {2, 2}, {50, 64}, {99, 126}, {100, 126}};
  for (const auto& c : cases) {
    EXPECT_EQ(LoadBarLastTick(c.load), c.lastTick) << "load " << c.load;
  }
}

}  // namespace
}  // namespace halvent
