// Text fitting as the clients use it: every call creates, selects, measures
// with and deletes one font per height from the start height down until one
// fits, and draws at that height.

#include <benchmark/benchmark.h>

#include <string>

#include "clientkit/FittedText.h"
#include "platform/gdi/Gdi.h"
#include "testing/TestCanvas.h"

namespace {

constexpr const char* kTime = "12:34:56";
// 60 characters, as a player's title with artist and album.
constexpr const char* kTitle = "Radio One - The Long Song Title With Many Words (Live, 2024)";
static_assert(std::char_traits<char>::length(kTitle) == 60);

// Halvent's time: start height 43, the width decides.
void BM_FittedTime(benchmark::State& state) {
  testing_env::TestCanvas canvas;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    clientkit::DrawFittedText(canvas.Dc(), 64, 0, 128, 32, kTime, clientkit::kFitCapDefault);
  }
}
BENCHMARK(BM_FittedTime)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly();

// SonviraHelper's title: start height 29, wrapped over several lines.
void BM_FittedTitle(benchmark::State& state) {
  testing_env::TestCanvas canvas;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    clientkit::DrawFittedText(canvas.Dc(), 0, 20, 128, 58, kTitle, clientkit::kFitCapSonvira);
  }
}
BENCHMARK(BM_FittedTitle)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly();

// The same title with the default cap: the longest scan a client makes, from
// height 51 down.
void BM_FittedTitleDefaultCap(benchmark::State& state) {
  testing_env::TestCanvas canvas;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    clientkit::DrawFittedText(canvas.Dc(), 0, 20, 128, 58, kTitle, clientkit::kFitCapDefault);
  }
}
BENCHMARK(BM_FittedTitleDefaultCap)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

}  // namespace
