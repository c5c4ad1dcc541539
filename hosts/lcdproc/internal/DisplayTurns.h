#pragma once
// varnex-lcdproc's turns on the display, like every client of the suite's:
// it takes the display through the arbitration control, hands pictures to
// the server control, and gives the display back (blank, off, Unlock,
// StartDefaultApp) when its clients no longer want it.
//
// All of it runs on a thread of its own, so that Lock (a second and more)
// and SetBitmap (up to 1.7 s for a whole picture) never hold up the
// clients on the socket. That thread owns the display identity window
// (class "VarnexLcdprocDisplay"): a program that takes the display over
// asks that window to close, which here means "let go" (the server control
// goes, so that the device is free, and the program serves on); the
// program's own window, whose close ends it, is another one.

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clientkit/COrvaneX.h"
#include "clientkit/CVarnexX.h"
#include "hosts/lcdproc/internal/LcdServer.h"
#include "platform/Types.h"

namespace lcdproc {

inline constexpr char kDisplayWindowClass[] = "VarnexLcdprocDisplay";
inline constexpr char kDisplayWindowCaption[] = "varnex-lcdproc";
inline constexpr char kExeName[] = "varnex-lcdproc";

// Posted to the program's window: the display became the program's
// (wParam 1) or another's (0); keys wait in TakeKeys.
inline constexpr UINT kMsgHeld = 0x8000 + 10;  // WM_APP + 10
inline constexpr UINT kMsgKeys = 0x8000 + 11;

class DisplayTurns {
 public:
  // `programWindow` hears kMsgHeld and kMsgKeys; `programPath` is what
  // StartDefaultApp compares with the default application.
  DisplayTurns(HWND programWindow, std::string programPath);
  // Ends the thread (without the end sequence when End was not called).
  ~DisplayTurns();
  DisplayTurns(const DisplayTurns&) = delete;
  DisplayTurns& operator=(const DisplayTurns&) = delete;

  // Starts the thread with its identity window and arbitration control;
  // false when they cannot be made.
  bool Start();

  // What the screens want; decided on the display's thread.
  void Want(Demand demand);
  // The newest picture (owned from now on): shown at once while the
  // display is the program's, else when it comes back.
  void Show(HBITMAP picture);
  // The holder record in Varnex.lck changed: decide again.
  void HolderChanged();
  // A second start asked for the display.
  void TakeOnRequest();
  // The end sequence: the display given back if held, the thread ended.
  void End();

  // The function names of the remote's keys since the last call.
  std::vector<std::string> TakeKeys();

  // Whether the default application (Varnex.ini [General] DefaultApp) is
  // this program.
  bool IsDefaultApp() const;

 private:
  static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void Run();
  void Decide();
  bool TakeDisplay();
  void SendPicture();
  void LetGo();
  void GiveBack();
  bool HolderIsDefaultApp() const;

  HWND m_programWindow;
  std::string m_programPath;
  std::thread m_thread;
  HWND m_window = nullptr;  // the identity window, on the thread
  bool m_started = false;
  bool m_ended = false;

  // Shared with the other threads.
  std::mutex m_mutex;
  Demand m_demand = Demand::kNone;
  HBITMAP m_pending = nullptr;
  std::deque<std::string> m_keys;

  // The display thread's own.
  std::unique_ptr<clientkit::CVarnexX> m_varnex;
  std::unique_ptr<clientkit::COrvaneX> m_orvane;
  // Lock, Unlock, StartDefaultApp and the keys' GetFunctionFromKey go
  // through the arbitration control one at a time.
  std::mutex m_arbiterMutex;
  HBITMAP m_current = nullptr;
  bool m_held = false;
  bool m_asked = false;
  Demand m_decided = Demand::kNone;
  std::chrono::steady_clock::time_point m_yieldedUntil{};
};

}  // namespace lcdproc
