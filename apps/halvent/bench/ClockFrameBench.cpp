// A whole clock frame as Halvent makes one every second: the background
// loaded, the time, the processor load with its bar, three drive slots with
// their pies and the legend drawn, then the picture converted by the device
// component into the column bytes that changed on the display.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>

#include "clientkit/CanvasSurface.h"
#include "clientkit/FittedText.h"
#include "platform/gdi/Gdi.h"
#include "platform/hid/SimulatedBackend.h"
#include "server/BitmapPicture.h"
#include "server/TPixtor.h"

namespace {

constexpr int kBackground = 131;
constexpr COLORREF kGrey = RGB(128, 128, 128);

// The processor load: its text and a bar of ticks in rows 28 and 29.
void DrawLoad(HDC dc, int load) {
  char text[32];
  std::snprintf(text, sizeof text, "CPU Usage %d%%", load);
  clientkit::DrawFittedText(dc, 0, 14, 128, 25, text, clientkit::kFitCapDefault);
  gdi::MoveToEx(dc, 0, 26, nullptr);
  gdi::LineTo(dc, 127, 26);
  gdi::LineTo(dc, 127, 31);
  gdi::LineTo(dc, 0, 31);
  gdi::LineTo(dc, 0, 26);
  const int n = static_cast<int>(load * 127.0 / 100.0);
  for (int x = 2; n > 0; x += 2) {
    gdi::MoveToEx(dc, x, 28, nullptr);
    gdi::LineTo(dc, x, 30);
    if (x >= n || x >= 126) break;
  }
}

// One drive slot whose right edge is `edge`: label, free space and the pie of
// the used part.
void DrawSlot(HDC dc, int edge, const char* label, const char* free, double used) {
  RECT slot{edge - 32, 32, edge, 64};
  gdi::InflateRect(&slot, -1, -1);
  gdi::FillRect(dc, &slot, static_cast<HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
  clientkit::DrawFittedText(dc, edge - 36, 39, 128, 49, label, clientkit::kFitCapDefault);
  clientkit::DrawFittedText(dc, edge - 27, 55, 128, 66, free, clientkit::kFitCapDefault);
  const int cx = edge - 16;
  const int cy = 45;
  const double theta = 2 * std::min(used, 0.98) * 3.141592;
  const int ex = cx + static_cast<int>(std::cos(theta) * 11);
  const int dy = static_cast<int>(std::sin(theta) * 11);
  const int ey = dy == 0 ? cy - 1 : cy - dy;
  HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 1, kGrey);
  HBRUSH brush = gdi::CreateSolidBrush(kGrey);
  HGDIOBJ oldPen = gdi::SelectObject(dc, pen);
  gdi::Ellipse(dc, edge - 27, 34, edge - 5, 56);
  HGDIOBJ oldBrush = gdi::SelectObject(dc, brush);
  gdi::Pie(dc, edge - 27, 34, edge - 5, 56, edge - 5, 45, ex, ey);
  gdi::SelectObject(dc, oldBrush);
  gdi::SelectObject(dc, oldPen);
  gdi::DeleteObject(brush);
  gdi::DeleteObject(pen);
}

// The device component on a simulated display module, turning pictures by
// 180° as the server has it do.
struct Display {
  std::shared_ptr<hid::SimulatedBackend> sim = std::make_shared<hid::SimulatedBackend>();
  std::atomic<long> reports{0};
  std::unique_ptr<orvane::TPixtor> pixtor;

  Display() {
    sim->SetRecording(false);
    sim->SetReportSink([this](const std::string&, std::span<const BYTE>) { ++reports; });
    sim->AddDevice(0x07C0, 0x1501, 8);
    pixtor = std::make_unique<orvane::TPixtor>(
        hid::ControllerConfig{{sim}, hid::Notifications::Immediate});
    pixtor->SetRotate180(true);
  }
};

// Halvent's clock frame on a fresh canvas, the time text alternating so that
// consecutive frames differ as they do second by second.
void ComposeClockFrame(const clientkit::CanvasSurface& canvas, int tick) {
  HDC dc = canvas.Dc();
  const char* times[] = {"12:34:56", "12:34:57"};
  clientkit::DrawFittedText(dc, 64, 0, 128, 32, times[tick % 2], clientkit::kFitCapDefault);
  DrawLoad(dc, 37);
  DrawSlot(dc, 36, "C:", "48G", 0.62);
  DrawSlot(dc, 68, "D:", "1.9T", 0.25);
  DrawSlot(dc, 100, "E:", "700M", 0.9);
  clientkit::DrawFittedText(dc, 100, 55, 128, 66, "free", clientkit::kFitCapDefault);
  clientkit::DrawFittedText(dc, 100, 38, 128, 49, "used", clientkit::kFitCapDefault);
}

// Composed and converted: the device component compares the turned picture
// with its stored frame and writes the changed column bytes.
void BM_ClockFrame(benchmark::State& state) {
  Display display;
  int tick = 0;
  display.reports = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    clientkit::CanvasSurface canvas(kBackground);
    ComposeClockFrame(canvas, tick++);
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
  int tick = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    clientkit::CanvasSurface canvas(kBackground);
    ComposeClockFrame(canvas, tick++);
    benchmark::DoNotOptimize(gdi::GetPixel(canvas.Dc(), 100, 10));
  }
}
BENCHMARK(BM_ClockFrameCompose)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

}  // namespace
