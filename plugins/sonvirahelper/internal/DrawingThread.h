#pragma once
// The drawing thread: it composes the player screen and hands it to the
// display about five times a second, from the moment the virtual display
// window starts it until the window stops it.
//
// Stopping: the window sets threadRunning to 0 and waits for threadDone at
// most 5000 ms, then sets dialogClosing. A thread that ends within the wait
// hands the display a blank picture and switches it off; one still blocked
// in a player query (the player's thread is the one waiting) ends later
// without touching the controls, which are gone by then. Such a late
// thread keeps the library loaded until it has ended.
//
// The thread uses the controls only while it holds `controls`, and looks
// at dialogClosing under it; the window sets dialogClosing under it too.
// Whether the thread's last use of the controls comes before the wait ran
// out is so decided once for both: a wait that runs out while the thread
// is handing over a picture lasts until that call has returned, and no
// call starts after it.

#include <atomic>
#include <memory>
#include <mutex>

#include "clientkit/COrvaneX.h"
#include "platform/Types.h"
#include "platform/sys/Threads.h"

namespace sonvira {

// What the window and its drawing thread share. Each window start makes a
// new one, so a late thread of an earlier window never sees the flags of a
// later one.
struct DrawingThreadControl {
  std::atomic<LONG> threadRunning{1};
  std::atomic<LONG> dialogClosing{0};
  std::mutex controls;               // held by the thread while it calls the controls
  sys::HANDLE threadDone = nullptr;  // manual reset, signalled as the thread's last act

  DrawingThreadControl();
  ~DrawingThreadControl();
  DrawingThreadControl(const DrawingThreadControl&) = delete;
  DrawingThreadControl& operator=(const DrawingThreadControl&) = delete;
};

// Arguments of the library's threads, told apart by their type.
class CThreadArgument {
 public:
  virtual ~CThreadArgument() = default;
};

// The drawing thread's argument, owned by the thread: it deletes it when
// it ends.
class CMyThreadData : public CThreadArgument {
 public:
  CMyThreadData(clientkit::COrvaneX* orvane, HWND player,
                std::shared_ptr<DrawingThreadControl> control, HMODULE library)
      : m_pOrvane(orvane), m_hPlayer(player), m_control(std::move(control)), m_hLibrary(library) {}

  clientkit::COrvaneX* m_pOrvane;  // the window's server wrapper
  HWND m_hPlayer;                  // the player's main window
  std::shared_ptr<DrawingThreadControl> m_control;
  HMODULE m_hLibrary;  // a use of the library the thread lets go as it ends; may be null
};

// The thread procedure: 0 when it ran, 1 when `argument` is no
// CMyThreadData (it then does nothing at all).
DWORD DrawingThreadProc(LPVOID argument);

// The window's side of the thread.
class DrawingThread {
 public:
  // Starts the thread at the highest priority the process may give it
  // (normal when it may not raise it), drawing `player`'s screen on
  // `orvane`. The first picture follows about a second later.
  void Start(clientkit::COrvaneX* orvane, HWND player);
  // The close request: the thread ends after its current cycle, with the
  // blank picture and SwitchOff.
  void RequestStop();
  // The window's destruction: RequestStop, a wait of at most `waitMs` for
  // the thread's end, then the thread may no longer touch the controls.
  // True when the thread ended within the wait.
  bool Stop(DWORD waitMs = 5000);

 private:
  std::shared_ptr<DrawingThreadControl> m_control;
};

}  // namespace sonvira
