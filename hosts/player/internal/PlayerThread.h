#pragma once
// The player's windows on a thread of their own. The helper's drawing
// thread asks the player several questions per frame; were the player's
// windows on the helper's thread, a frame under way when the helper is
// stopped would wait for that thread while it waits for the frame, and the
// stop would run into its 5-second limit and skip the blank picture. Here
// the player answers whatever the helper's thread is doing.

#include <functional>
#include <memory>
#include <thread>

#include "hosts/player/PlayerState.h"
#include "platform/Types.h"

namespace player {

// Posted to the `notify` window: the player was asked to close (another
// program takes the display), or to show itself (a second start).
inline constexpr UINT WM_PLAYER_CLOSE = 0x8000 + 10;  // WM_APP + 10
inline constexpr UINT WM_PLAYER_SHOW = 0x8000 + 11;

class PlayerThread {
 public:
  using MakeSource = std::function<std::unique_ptr<PlayerSource>()>;

  // Starts the thread: the source is made there (it is used only there),
  // refreshed every `refreshMs` (0: never), and answers through the
  // player's windows. `onCompose`, when given, is called there each time
  // the helper starts composing a screen.
  PlayerThread(MakeSource makeSource, HWND notify, UINT refreshMs,
               std::function<void()> onCompose = {});
  // Ends the thread and its windows.
  ~PlayerThread();
  PlayerThread(const PlayerThread&) = delete;
  PlayerThread& operator=(const PlayerThread&) = delete;

  // The player's main window; null when the windows could not be made.
  HWND Main() const { return m_main; }

 private:
  std::thread m_thread;
  HWND m_main = nullptr;
};

}  // namespace player
