// The close request across processes: FindWindowA over the window directory
// and the synchronous WM_CLOSE round trip to another process's window
// thread and back, as the display lock's take-over performs them.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/user/User.h"
#include "platform/user/tests/Peer.h"

namespace {

// A private runtime folder, so the benchmark never meets a user's windows.
class PrivateRuntime {
 public:
  PrivateRuntime() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnex-bench-XXXXXX").string();
    m_root = ::mkdtemp(pattern.data());
    ::setenv("XDG_RUNTIME_DIR", m_root.c_str(), 1);
  }
  ~PrivateRuntime() {
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }

 private:
  std::filesystem::path m_root;
};

HWND WaitForPeer() {
  for (int i = 0; i < 2000; ++i) {
    if (HWND hwnd = user::FindWindowA("BenchPeer", "Bench Peer")) {
      return hwnd;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return nullptr;
}

void BM_CloseRoundTrip(benchmark::State& state) {
  PrivateRuntime runtime;
  user_test::Peer peer({"BenchPeer", "Bench Peer", "--keep-on-close"});
  HWND hwnd = WaitForPeer();
  if (hwnd == nullptr) {
    state.SkipWithError("the peer process did not come up");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(user::SendMessageA(hwnd, user::WM_CLOSE, 0, 0));
  }
}
BENCHMARK(BM_CloseRoundTrip)->UseRealTime();

void BM_FindThenClose(benchmark::State& state) {
  PrivateRuntime runtime;
  user_test::Peer peer({"BenchPeer", "Bench Peer", "--keep-on-close"});
  if (WaitForPeer() == nullptr) {
    state.SkipWithError("the peer process did not come up");
    return;
  }
  for (auto _ : state) {
    HWND hwnd = user::FindWindowA("BenchPeer", "Bench Peer");
    benchmark::DoNotOptimize(user::SendMessageA(hwnd, user::WM_CLOSE, 0, 0));
  }
}
BENCHMARK(BM_FindThenClose)->UseRealTime();

}  // namespace
