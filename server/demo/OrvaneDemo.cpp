// orvane-demo: shows what the device component does with a display module,
// real or virtual: a clock with seconds, a bouncing ball, a progress bar and
// the LEDs in turn, one picture every half second. Remote keys show their
// code in the corner. Ends after --seconds N, or on SIGINT / SIGTERM.

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>

#include "platform/user/EventLoop.h"
#include "platform/user/Messages.h"
#include "platform/user/User.h"
#include "server/TPixtor.h"

namespace {

constexpr char kUsage[] = R"(usage: orvane-demo [--seconds N]

Drives the display module (the IO-Warrior module, or the virtual one that
varnex-lcd provides) through the device component TPixtor: a clock, a
bouncing ball, a progress bar and the LEDs in turn, one picture every half
second, until SIGINT or SIGTERM, or for N seconds. A remote key shows its
RC5 command in the lower left corner. Plugging the module in or out while it
runs is followed.
)";

constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT_PTR kEndTimer = 2;
constexpr UINT kFramePeriodMs = 500;

// Digits 0..9 and ':' in a 3 × 5 cell, one row per entry, bit 2 leftmost.
constexpr unsigned char kGlyphs[11][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7},
                                          {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7},
                                          {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7},
                                          {7, 5, 7, 1, 7}, {0, 2, 0, 2, 0}};

void FillRect(orvane::Picture& picture, int x, int y, int width, int height) {
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) {
      picture.SetPixel(column, row, orvane::kBlack);
    }
  }
}

// Draws `text` (digits and ':') with cells scaled by `scale`.
void DrawText(orvane::Picture& picture, const std::string& text, int x, int y, int scale) {
  for (char c : text) {
    const int glyph = c == ':' ? 10 : c - '0';
    if (glyph < 0 || glyph > 10) {
      continue;
    }
    for (int row = 0; row < 5; ++row) {
      for (int bit = 0; bit < 3; ++bit) {
        if ((kGlyphs[glyph][row] & (4 >> bit)) != 0) {
          FillRect(picture, x + bit * scale, y + row * scale, scale, scale);
        }
      }
    }
    x += 4 * scale;
  }
}

struct Demo {
  explicit Demo(std::unique_ptr<orvane::TPixtor> made)
      : component(std::move(made)), pixtor(*component) {}

  std::unique_ptr<orvane::TPixtor> component;
  orvane::TPixtor& pixtor;
  int frame = 0;
  std::atomic<int> lastKey{-1};

  // The client's side of the picture: painted upright, turned by the
  // component as the module is mounted.
  orvane::Picture Paint() {
    orvane::Picture picture(orvane::TPixtor::kFrameWidth, orvane::TPixtor::kFrameHeight,
                            orvane::kWhite);
    for (int x = 0; x < 128; ++x) {
      picture.SetPixel(x, 0, orvane::kBlack);
      picture.SetPixel(x, 63, orvane::kBlack);
    }
    for (int y = 0; y < 64; ++y) {
      picture.SetPixel(0, y, orvane::kBlack);
      picture.SetPixel(127, y, orvane::kBlack);
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    DrawText(picture, clock, 16, 6, 3);

    // A ball bouncing between the clock and the bar.
    const int span = 120 - 6;
    const int position = (frame * 5) % (2 * span);
    const int ballX = 4 + (position < span ? position : 2 * span - position);
    FillRect(picture, ballX, 28 + (frame % 2), 6, 6);

    // A bar filling once a minute.
    for (int x = 4; x < 124; ++x) {
      picture.SetPixel(x, 42, orvane::kBlack);
      picture.SetPixel(x, 48, orvane::kBlack);
    }
    FillRect(picture, 4, 43, 120 * local.tm_sec / 59, 5);

    if (const int key = lastKey.load(); key >= 0) {
      DrawText(picture, std::to_string(key), 4, 52, 2);
    }
    return picture;
  }

  void Tick() {
    pixtor.SetBitmap(Paint());
    // One LED after the other, a step every second.
    const int lit = (frame / 2) % 5;
    pixtor.SetLed1(lit == 0);
    pixtor.SetLed2(lit == 1);
    pixtor.SetLed3(lit == 2);
    pixtor.SetLed4(lit == 3);
    pixtor.SetLed5(lit == 4);
    ++frame;
  }
};

Demo* g_demo = nullptr;

LRESULT DemoWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == user::WM_TIMER) {
    if (wParam == kEndTimer) {
      user::PostQuitMessage(0);
    } else if (g_demo != nullptr) {
      g_demo->Tick();
    }
    return 0;
  }
  return user::DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  long seconds = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << kUsage;
      return 0;
    }
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      char* end = nullptr;
      seconds = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || seconds <= 0 || seconds > 86400) {
        std::cerr << "orvane-demo: --seconds wants a number from 1 to 86400, not '" << argv[i]
                  << "'\n";
        return 2;
      }
      continue;
    }
    std::cerr << "orvane-demo: unknown argument '" << argv[i] << "'\n" << kUsage;
    return 2;
  }

  // SIGINT and SIGTERM end the message loop, so that the component clears
  // the display and switches it off on its way out.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
  const user::WatchId watch = user::WatchDescriptor(signalFd, POLLIN, [signalFd](short) {
    signalfd_siginfo info{};
    [[maybe_unused]] const ssize_t ignored = read(signalFd, &info, sizeof info);
    user::PostQuitMessage(0);
  });

  user::WNDCLASSA wc{};
  wc.lpfnWndProc = DemoWindowProc;
  wc.lpszClassName = "OrvaneDemo";
  user::RegisterClassA(&wc);
  HWND window = user::CreateWindowExA(0, "OrvaneDemo", "", 0, 0, 0, 0, 0, user::HWND_MESSAGE,
                                      nullptr, nullptr, nullptr);
  {
    auto made = orvane::TPixtor::Create();
    if (!made) {
      std::fprintf(stderr, "orvane-demo: %s\n", made.Error().c_str());
      user::DestroyWindow(window);
      return 1;
    }
    Demo demo(std::move(*made));
    demo.pixtor.SetRotate180(true);
    demo.pixtor.SetOnIrCommand([&demo](BYTE, BYTE key, bool) { demo.lastKey = key; });
    g_demo = &demo;
    user::SetTimer(window, kFrameTimer, kFramePeriodMs, nullptr);
    if (seconds > 0) {
      user::SetTimer(window, kEndTimer, static_cast<UINT>(seconds * 1000), nullptr);
    }
    demo.Tick();
    user::MSG msg{};
    while (user::GetMessageA(&msg, nullptr, 0, 0) > 0) {
      user::DispatchMessageA(&msg);
    }
    g_demo = nullptr;
  }
  user::DestroyWindow(window);
  user::UnwatchDescriptor(watch);
  close(signalFd);
  return 0;
}
