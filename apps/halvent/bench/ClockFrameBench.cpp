// A whole clock frame as Halvent makes one every second, through Halvent's
// own drawing code: the background loaded, the time, the processor load with
// its bar, three drive slots with their pies and the legend drawn, then the
// picture converted by the device component into the column bytes that
// changed on the display.

#include <benchmark/benchmark.h>

#include <optional>

#include "apps/halvent/ClockFrame.h"
#include "apps/halvent/DriveSlots.h"
#include "apps/halvent/HalventResources.h"
#include "clientkit/CanvasSurface.h"
#include "platform/gdi/Gdi.h"
#include "server/BitmapPicture.h"
#include "server/TPixtor.h"
#include "server/bench/SimulatedDisplay.h"

namespace {

constexpr ULONGLONG kGiB = 1ULL << 30;

// Three volumes and the legend in the fourth slot, as planned from a
// computer's drives.
halvent::DriveSlotPlan ThreeDrives() {
  return halvent::PlanDriveSlots([](char letter) -> std::optional<halvent::DriveReading> {
    switch (letter) {
      case 'C':
        return halvent::DriveReading{"C:", 48 * kGiB, 128 * kGiB, 48 * kGiB};
      case 'D':
        return halvent::DriveReading{"D:", 1900 * kGiB, 2000 * kGiB, 1900 * kGiB};
      case 'E':
        return halvent::DriveReading{"E:", kGiB / 2, 8 * kGiB, kGiB / 2};
      default:
        return std::nullopt;
    }
  });
}

// The device component on a simulated display module, turning pictures by
// 180° as the server has it do.
struct Display : orvane_bench::SimulatedDisplay {
  Display() { pixtor->SetRotate180(true); }
};

// Halvent's clock frame on a fresh canvas, the time text alternating so that
// consecutive frames differ as they do second by second.
void ComposeClockFrame(const clientkit::CanvasSurface& canvas, const halvent::DriveSlotPlan& plan,
                       int tick) {
  const char* times[] = {"12:34:56", "12:34:57"};
  halvent::DrawClockFrame(canvas.Dc(), times[tick % 2], 37, plan);
}

// Composed and converted: the device component compares the turned picture
// with its stored frame and writes the changed column bytes.
void BM_ClockFrame(benchmark::State& state) {
  Display display;
  const halvent::DriveSlotPlan plan = ThreeDrives();
  int tick = 0;
  display.reports = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    clientkit::CanvasSurface canvas(halvent::IDB_BACKGROUND);
    ComposeClockFrame(canvas, plan, tick++);
    const gdi::Bitmap* pixels =
        gdi::BitmapOf(static_cast<HBITMAP>(gdi::GetCurrentObject(canvas.Dc(), OBJ_BITMAP)));
    display.pixtor->SetBitmap(orvane::PictureFromBitmap(*pixels));
  }
  state.counters["reports"] =
      benchmark::Counter(static_cast<double>(display.reports.load()) / state.iterations());
}
BENCHMARK(BM_ClockFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly();

// The composition alone: background, texts, bar, slots and legend.
void BM_ClockFrameCompose(benchmark::State& state) {
  const halvent::DriveSlotPlan plan = ThreeDrives();
  int tick = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    clientkit::CanvasSurface canvas(halvent::IDB_BACKGROUND);
    ComposeClockFrame(canvas, plan, tick++);
    benchmark::DoNotOptimize(gdi::GetPixel(canvas.Dc(), 100, 10));
  }
}
BENCHMARK(BM_ClockFrameCompose)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

}  // namespace
