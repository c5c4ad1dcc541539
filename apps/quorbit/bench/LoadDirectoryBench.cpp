// A folder of 1 000, 10 000 and 100 000 entries, files and folders mixed:
// the picker's reload, LoadDirectory and one RedrawScreen (the list mirrored
// in a sorted list box, the page drawn and handed to a server), must stay
// instant.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "apps/quorbit/FileBrowser.h"
#include "apps/quorbit/PickerScreen.h"
#include "apps/quorbit/QuorbitResources.h"
#include "clientkit/COrvaneX.h"
#include "platform/shell/Shell.h"
#include "platform/user/User.h"

namespace {

namespace fs = std::filesystem;

HINSTANCE BenchModule() {
  return shell::ModuleFromAddress(reinterpret_cast<const void*>(&BenchModule));
}

// The folder of `count` entries, made once per size: one in eight a
// folder, the rest files with a few extensions, names in no particular
// order, "Load" in some of them.
const fs::path& Folder(int count) {
  static std::map<int, fs::path> made;
  auto it = made.find(count);
  if (it != made.end()) return it->second;
  const fs::path dir = fs::temp_directory_path() / ("quorbit-bench-" + std::to_string(count));
  fs::remove_all(dir);
  fs::create_directories(dir);
  static const char* const kExtensions[] = {".mp3", ".MP3", ".txt", ".jpg", ".flac"};
  unsigned state = 12345;
  for (int i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    char name[64];
    std::snprintf(name, sizeof name, "%s %08x%s", (i % 3 == 0) ? "Load" : "track", state,
                  i % 8 == 0 ? "" : kExtensions[state % 5]);
    if (i % 8 == 0) {
      fs::create_directory(dir / name);
    } else {
      std::ofstream(dir / name).put('x');
    }
  }
  return made.emplace(count, dir).first->second;
}

void BM_ReloadAndRedraw(benchmark::State& state) {
  const fs::path& dir = Folder(static_cast<int>(state.range(0)));
  const HWND list =
      user::CreateWindowExA(0, "ListBox", "", user::LBS_SORT | user::LBS_HASSTRINGS, 0, 0, 120, 65,
                            user::HWND_MESSAGE, nullptr, nullptr, nullptr);
  clientkit::COrvaneX server;  // no control: the picture is made, SetBitmap does nothing
  quorbit::FileBrowser browser;
  browser.startDir = dir.string();
  browser.selIndex = 5;
  for (auto _ : state) {
    quorbit::PushPage(browser, list, server, true, BenchModule());
  }
  state.counters["entries"] = static_cast<double>(browser.Count());
  user::DestroyWindow(list);
}
BENCHMARK(BM_ReloadAndRedraw)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
