#pragma once
// The player's two windows as the helper sees them: the main window (class
// "Winamp v1.x") that answers the queries (message 1024, data value in the
// first parameter, code in the second) and receives the menu commands, and
// the playlist editor (class "Winamp PE") that fills the entry-information
// record on request 200. Both belong to the thread that creates them and
// answer from a PlayerSource.

#include <deque>
#include <functional>
#include <string>

#include "hosts/player/PlayerState.h"
#include "platform/Types.h"

namespace player {

class PlayerWindows {
 public:
  // `source` must outlive the windows.
  explicit PlayerWindows(PlayerSource& source);
  ~PlayerWindows();
  PlayerWindows(const PlayerWindows&) = delete;
  PlayerWindows& operator=(const PlayerWindows&) = delete;

  // Creates both windows on the calling thread; false when one cannot be
  // made.
  bool Create();
  void Destroy();

  HWND Main() const { return m_main; }
  HWND Editor() const { return m_editor; }

  // From now on the source is brought up to date every `ms` (on the
  // windows' thread).
  void RefreshEvery(UINT ms);

  // The answer to one query of the main window.
  LRESULT Answer(LPARAM code, WPARAM data);

  // A close request to the main window (another program takes the display
  // from the player); without a handler the window is destroyed.
  std::function<void()> onClose;
  // The main window was asked to show itself (a second start of the host).
  std::function<void()> onShow;
  // The helper starts composing a screen (its first query of one).
  std::function<void()> onCompose;

 private:
  static LRESULT CALLBACK_MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK_EditorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT FillEntryInfo(LPARAM record);
  // The address of a text the helper may read for a while: the last few
  // texts answered stay alive, since the helper reads an answer after
  // asking the next question.
  LRESULT Keep(const std::optional<std::string>& text);

  PlayerSource& m_source;
  HWND m_main = nullptr;
  HWND m_editor = nullptr;
  std::deque<std::string> m_kept;
};

}  // namespace player
