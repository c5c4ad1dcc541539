/*
 * Gives tests windows whose procedure is a std::function and a message pump that cannot hang.
 * MakeWindow moves the handler to the heap and passes it as the creation parameter. Proc stores it
 * as user data at WM_NCCREATE, calls it for each message or falls back to DefWindowProcA, and
 * deletes it at WM_NCDESTROY. PumpUntil runs its loop with a 10 ms timer window so the deadline is
 * rechecked even when nothing else arrives.
 */
#include "platform/user/tests/TestWindows.h"

#include <mutex>

namespace user_test {
namespace {

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == user::WM_NCCREATE) {
    auto* cs = reinterpret_cast<user::CREATESTRUCTA*>(lParam);
    user::SetWindowLongPtrA(hwnd, user::GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  // Messages that come before WM_NCCREATE find no handler and go to DefWindowProcA.
  auto* handler = reinterpret_cast<Handler*>(user::GetWindowLongPtrA(hwnd, user::GWLP_USERDATA));
  LRESULT result = handler != nullptr && *handler ? (*handler)(hwnd, msg, wParam, lParam)
                                                  : user::DefWindowProcA(hwnd, msg, wParam, lParam);
  // The user data is cleared before the delete, so no later message can reach the freed handler.
  if (msg == user::WM_NCDESTROY) {
    user::SetWindowLongPtrA(hwnd, user::GWLP_USERDATA, 0);
    delete handler;
  }
  return result;
}

}  // namespace

void RegisterTestClass(const char* className) {
  // Serializes registration when several threads make their first window at once.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  user::WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = className;
  user::RegisterClassA(&wc);  // 0 when already registered: fine
}

HWND MakeWindow(Handler handler, HWND parent, DWORD style, const char* caption,
                const char* className) {
  RegisterTestClass(className);
  auto* owned = handler ? new Handler(std::move(handler)) : nullptr;
  HWND hwnd = user::CreateWindowExA(0, className, caption, style, 0, 0, 100, 50, parent, nullptr,
                                    nullptr, owned);
  // A failed creation has already passed WM_NCDESTROY, which freed `owned`.
  return hwnd;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Without its 10 ms ticks, GetMessageA could block past the deadline when no other message
  // comes.
  HWND ticker = MakeWindow(nullptr, user::HWND_MESSAGE);
  user::SetTimer(ticker, 1, 10, nullptr);
  user::MSG msg{};
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    if (user::GetMessageA(&msg, nullptr, 0, 0) <= 0) {
      // GetMessageA took WM_QUIT; posting it again with the same code leaves it for the caller's
      // own loop.
      user::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    user::DispatchMessageA(&msg);
  }
  user::DestroyWindow(ticker);
  return done();
}

}  // namespace user_test
