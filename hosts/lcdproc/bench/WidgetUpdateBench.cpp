// One widget update as lcdproc sends them many times a second: the command
// line carried out, the screen laid out and drawn, and the picture converted
// by the device component into the column bytes that changed on the display.

#include <benchmark/benchmark.h>

#include <string>

#include "hosts/lcdproc/internal/Commands.h"
#include "hosts/lcdproc/internal/Renderer.h"
#include "platform/gdi/Gdi.h"
#include "server/BitmapPicture.h"
#include "server/bench/SimulatedDisplay.h"

namespace {

struct Display : orvane_bench::SimulatedDisplay {
  Display() { pixtor->SetRotate180(true); }
};

// lcdproc's CPU screen: a title, three lines of text and a bar.
void SetUpCpuScreen(lcdproc::ClientState& client, lcdproc::CommandContext& context) {
  for (const char* line :
       {"hello", "screen_add C", "screen_set C -heartbeat off", "widget_add C title title",
        "widget_set C title {CPU LOAD}", "widget_add C one string",
        "widget_set C one 1 2 {Usr  12.5% Nice  0.0%}", "widget_add C two string",
        "widget_set C two 1 3 {Sys   3.1% Idle 84.4%}", "widget_add C bar hbar"}) {
    lcdproc::ExecuteLine(client, context, line);
  }
  context.screens.Choose();
}

void BM_WidgetUpdateToPicture(benchmark::State& state) {
  Display display;
  lcdproc::ScreenSet screens;
  lcdproc::CommandContext context{screens, lcdproc::Greeting(), "bench", {}};
  lcdproc::ClientState client;
  client.id = 1;
  SetUpCpuScreen(client, context);
  int tick = 0;
  display.reports = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    // The bar moves as the load changes.
    lcdproc::ExecuteLine(client, context,
                         "widget_set C bar 1 4 " + std::to_string(20 + tick++ % 60));
    const HBITMAP picture = lcdproc::DrawLayout(lcdproc::LayOut(screens.Shown(), 0));
    display.pixtor->SetBitmap(orvane::PictureFromBitmap(*gdi::BitmapOf(picture)));
    gdi::DeleteObject(picture);
  }
  state.counters["reports"] =
      benchmark::Counter(static_cast<double>(display.reports.load()) / state.iterations());
}
BENCHMARK(BM_WidgetUpdateToPicture)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

}  // namespace
