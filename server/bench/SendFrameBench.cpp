// How long the device component takes to turn a picture into reports, for
// the kinds of change its clients make, with the number of reports each
// picture costs on the wire (about 8 ms each on the real chip: a frame must
// be converted in well under 1 % of one report, 80 µs).

#include <benchmark/benchmark.h>

#include "server/TPixtor.h"
#include "server/bench/SimulatedDisplay.h"

namespace {

using Bench = orvane_bench::SimulatedDisplay;

void FillRect(orvane::Picture& picture, int x, int y, int width, int height,
              orvane::Colour colour) {
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) {
      picture.SetPixel(column, row, colour);
    }
  }
}

// Alternates two pictures and counts the reports per picture sent.
void Alternate(benchmark::State& state, const orvane::Picture& a, const orvane::Picture& b) {
  Bench bench;
  bench.pixtor->SetBitmap(a);
  bench.reports = 0;
  bool second = true;
  for (auto _ : state) {
    bench.pixtor->SetBitmap(second ? b : a);
    second = !second;
  }
  state.counters["reports"] =
      benchmark::Counter(static_cast<double>(bench.reports.load()) / state.iterations());
}

void BM_SendFrame_OnePixel(benchmark::State& state) {
  orvane::Picture a(128, 64, orvane::kWhite);
  orvane::Picture b = a;
  b.SetPixel(70, 33, orvane::kBlack);
  Alternate(state, a, b);
}

// A clock's seconds going on: one large digit (15 × 24 pixels) and a
// progress bar's tip change.
void BM_SendFrame_Clock(benchmark::State& state) {
  orvane::Picture a(128, 64, orvane::kWhite);
  FillRect(a, 10, 8, 90, 24, orvane::kBlack);
  FillRect(a, 4, 44, 60, 5, orvane::kBlack);
  orvane::Picture b = a;
  FillRect(b, 88, 12, 6, 16, orvane::kWhite);
  FillRect(b, 64, 44, 2, 5, orvane::kBlack);
  Alternate(state, a, b);
}

void BM_SendFrame_FullChange(benchmark::State& state) {
  Alternate(state, orvane::Picture(128, 64, orvane::kWhite),
            orvane::Picture(128, 64, orvane::kBlack));
}

// Every second column byte changes: the dearest picture in reports.
void BM_SendFrame_EverySecondByte(benchmark::State& state) {
  orvane::Picture b(128, 64, orvane::kWhite);
  for (int x = 0; x < 128; x += 2) {
    FillRect(b, x, 0, 1, 64, orvane::kBlack);
  }
  Alternate(state, orvane::Picture(128, 64, orvane::kWhite), b);
}

void BM_SendFrame_Unchanged(benchmark::State& state) {
  orvane::Picture a(128, 64, orvane::kWhite);
  FillRect(a, 10, 8, 90, 24, orvane::kBlack);
  Alternate(state, a, a);
}

void BM_FlipPicture(benchmark::State& state) {
  orvane::Picture picture(128, 64, orvane::kWhite);
  FillRect(picture, 10, 8, 90, 24, orvane::kBlack);
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvane::TPixtor::FlipPicture(picture));
  }
  state.counters["reports"] = 0;
}

}  // namespace

BENCHMARK(BM_SendFrame_OnePixel);
BENCHMARK(BM_SendFrame_Clock);
BENCHMARK(BM_SendFrame_FullChange);
BENCHMARK(BM_SendFrame_EverySecondByte);
BENCHMARK(BM_SendFrame_Unchanged);
BENCHMARK(BM_FlipPicture);
