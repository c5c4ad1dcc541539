/*
 * Runs the player's windows and their message loop on a thread of their own. The constructor
 * blocks until the thread hands back the main window through a promise, or null when the windows
 * could not be made. The destructor posts a private quit message to that window and joins. The
 * source is made, used and destroyed on that thread only.
 */
#include "hosts/player/internal/PlayerThread.h"

#include <future>

#include "hosts/player/PlayerWindows.h"
#include "platform/user/User.h"

namespace player {
namespace {

// PostQuitMessage acts on the calling thread's queue, so the request to stop is posted to the
// window, and its own thread calls PostQuitMessage.
constexpr UINT WM_PLAYER_QUIT = 0x8000 + 12;

}  // namespace

PlayerThread::PlayerThread(MakeSource makeSource, HWND notify, UINT refreshMs,
                           std::function<void()> onCompose) {
  // The promise lives with the thread: the thread may still be inside
  // set_value when this constructor has its answer and returns.
  std::promise<HWND> created;
  auto main = created.get_future();
  m_thread = std::thread([created = std::move(created), makeSource = std::move(makeSource),
                          onCompose = std::move(onCompose), notify, refreshMs]() mutable {
    std::unique_ptr<PlayerSource> source = makeSource();
    // The windows are destroyed before the source they hold a reference to, in reverse order of
    // declaration, when the lambda returns.
    PlayerWindows windows(*source);
    if (!windows.Create()) {
      // With null stored, the destructor posts nothing and only joins a thread that has already
      // ended.
      created.set_value(nullptr);
      return;
    }
    windows.onClose = [notify] { user::PostMessageA(notify, WM_PLAYER_CLOSE, 0, 0); };
    windows.onShow = [notify] { user::PostMessageA(notify, WM_PLAYER_SHOW, 0, 0); };
    windows.onCompose = std::move(onCompose);
    if (refreshMs != 0) windows.RefreshEvery(refreshMs);
    // The handle is handed back only after the handlers and the timer are installed, so the window
    // answers fully once the constructor returns.
    created.set_value(windows.Main());
    user::MSG msg{};
    // GetMessageA returns 0 on WM_QUIT and -1 on an error; the loop ends on either.
    while (user::GetMessageA(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == WM_PLAYER_QUIT) {
        user::PostQuitMessage(0);
        continue;
      }
      user::DispatchMessageA(&msg);
    }
  });
  m_main = main.get();
}

PlayerThread::~PlayerThread() {
  if (m_main != nullptr) user::PostMessageA(m_main, WM_PLAYER_QUIT, 0, 0);
  m_thread.join();
}

}  // namespace player
