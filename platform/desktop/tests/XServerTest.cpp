// The desktop presentation on a real X server, in this test's own process:
// a colour-keyed window lets clicks on its see-through pixels fall to what
// is below it, and a message box is a window of the server that a key
// answers and that goes away.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/user/EventLoop.h"
#include "platform/user/User.h"
#include "platform/user/WindowSurface.h"
#include "testing/ChildProcess.h"
#include "testing/XServer.h"

namespace {

using namespace user;
using namespace std::chrono_literals;
using testing_env::ProgramResult;

// A program of the X tools, run while this thread's windows go on getting
// their messages (their widgets live on this thread).
ProgramResult RunPumping(const std::vector<std::string>& argv,
                         std::chrono::milliseconds timeout = 20s) {
  testing_env::ChildProcess child(argv);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!child.Exited() && std::chrono::steady_clock::now() < deadline) {
    PollWithMessages(nullptr, 0, 10);
  }
  return {child.Wait(0ms), child.Output()};
}

// Handles this thread's messages until `done` or the time is up.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    PollWithMessages(nullptr, 0, 10);
  }
  return true;
}

int g_belowClicks = 0;
int g_keyedClicks = 0;

void Fill(HDC dc, RECT rect, COLORREF colour) {
  const HBRUSH brush = gdi::CreateSolidBrush(colour);
  gdi::FillRect(dc, &rect, brush);
  gdi::DeleteObject(brush);
}

constexpr int kLeft = 100;
constexpr int kTop = 120;
constexpr int kWidth = 80;
constexpr int kHeight = 60;
constexpr int kCorner = 16;

LRESULT BelowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONDOWN) {
    ++g_belowClicks;
  } else if (msg == WM_PAINT) {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(hwnd, &paint);
    Fill(dc, RECT{0, 0, kWidth, kHeight}, RGB(0, 0, 200));
    EndPaint(hwnd, &paint);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Grey with a green (the key colour) square in the top left corner.
LRESULT KeyedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONDOWN) {
    ++g_keyedClicks;
  } else if (msg == WM_PAINT) {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(hwnd, &paint);
    Fill(dc, RECT{0, 0, kWidth, kHeight}, RGB(90, 90, 90));
    Fill(dc, RECT{0, 0, kCorner, kCorner}, RGB(0, 255, 0));
    EndPaint(hwnd, &paint);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND MakeWindow(const char* className, WNDPROC proc, DWORD exStyle) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClassA(&wc);
  return CreateWindowExA(exStyle, className, className, WS_POPUP, kLeft, kTop, kWidth, kHeight,
                         nullptr, nullptr, nullptr, nullptr);
}

TEST(XServerTest, ClickOnAKeyedCornerFallsThroughToTheWindowBelow) {
  testing_env::XServer x;
  ASSERT_TRUE(x.Running());
  const HWND below = MakeWindow("XTestBelow", BelowProc, 0);
  ASSERT_NE(below, nullptr);
  ShowWindow(below, SW_SHOW);
  ASSERT_TRUE(PumpUntil([&] { return !x.FindWindows("XTestBelow").empty(); }));
  const HWND keyed = MakeWindow("XTestKeyed", KeyedProc, WS_EX_LAYERED);
  ASSERT_NE(keyed, nullptr);
  ASSERT_TRUE(SetLayeredWindowAttributes(keyed, RGB(0, 255, 0), 0, LWA_COLORKEY));
  ShowWindow(keyed, SW_SHOW);

  // The corner shows the window below; the rest is the keyed window's grey.
  testing_env::Screenshot shot;
  const bool shown = PumpUntil([&] {
    shot = x.Shoot("root");
    return shot.Pixel(kLeft + 4, kTop + 4) == 0x0000C8 &&
           shot.Pixel(kLeft + kWidth / 2, kTop + kHeight / 2) == 0x5A5A5A;
  });
  ASSERT_TRUE(shown) << std::hex << shot.Pixel(kLeft + 4, kTop + 4) << " "
                     << shot.Pixel(kLeft + kWidth / 2, kTop + kHeight / 2);

  ASSERT_EQ(RunPumping({"xdotool", "mousemove", std::to_string(kLeft + 4), std::to_string(kTop + 4),
                        "click", "1"})
                .status,
            0);
  EXPECT_TRUE(PumpUntil([] { return g_belowClicks == 1; }));
  EXPECT_EQ(g_keyedClicks, 0);

  // Beside the corner the keyed window takes the click.
  ASSERT_EQ(RunPumping({"xdotool", "mousemove", std::to_string(kLeft + kCorner + 4),
                        std::to_string(kTop + 4), "click", "1"})
                .status,
            0);
  EXPECT_TRUE(PumpUntil([] { return g_keyedClicks == 1; }));
  EXPECT_EQ(g_belowClicks, 1);
  DestroyWindow(keyed);
  DestroyWindow(below);
}

TEST(XServerTest, MessageBoxIsAWindowThatAKeyAnswersAndThatGoesAway) {
  testing_env::XServer x;
  ASSERT_TRUE(x.Running());
  const HWND owner = MakeWindow("XTestOwner", BelowProc, 0);
  ASSERT_NE(owner, nullptr);
  ShowWindow(owner, SW_SHOW);
  ASSERT_TRUE(PumpUntil([&] { return !x.FindWindows("XTestOwner").empty(); }));

  // A person: waits for the box, gives it the focus and presses Escape (on
  // the keyboard of the server, window 0, not as an event sent to the box).
  testing_env::ChildProcess person({"xdotool", "search", "--sync", "--onlyvisible", "--name",
                                    "^Question$", "windowfocus", "--sync", "key", "--window", "0",
                                    "Escape"});
  EXPECT_EQ(MessageBoxA(owner, "Go on?", "Question", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(person.Wait(10s), 0) << person.Output();
  // The box's window is gone from the server.
  EXPECT_TRUE(PumpUntil([&] {
    const ProgramResult found =
        RunPumping({"xdotool", "search", "--onlyvisible", "--name", "^Question$"});
    return found.status != 0 && found.output.empty();
  }));
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

}  // namespace
