#pragma once
// How the windows of a process reach a person. Headless (tests, SSH
// sessions, machines without a display, VARNEX_HEADLESS=1) the windows are
// only the model of this library; on a desktop (WAYLAND_DISPLAY or DISPLAY
// set, or VARNEX_HEADLESS=0) the desktop library is loaded and presents the
// windows of the main thread, its message boxes and its notification icons.
//
// The presentation runs on the main thread only, the thread that owns the
// windows of every program of the suite. It reads the model through the
// functions of User.h and turns a person's input into the platform's
// messages (posted to the window, as input is), so that the model stays the
// only record of every window. The main thread waits in one place, the wait
// of its message queue, which hands its descriptors to the presentation so
// that the desktop's events keep flowing while the thread waits in
// GetMessageA, a modal dialog, a message box or a SendMessageA.

#include <poll.h>

#include <cstddef>
#include <functional>
#include <string>

#include "platform/Types.h"

namespace user {

struct NotifyIconInfo;

// What changed of a window; the presentation reads the new state itself.
enum class Aspect {
  kText,        // caption or control text
  kVisibility,  // shown, hidden, minimised, restored
  kPlacement,   // position, size, topmost
  kEnabled,
  kState,  // check state, list items, selection
  kStyle,  // style, extended style, layered attributes
  kIcon,
  kSurface,  // the window's surface was painted (see GetDC)
};

class Presentation {
 public:
  virtual ~Presentation() = default;

  // The wait of the main thread: like poll(fds, count, timeoutMs), while the
  // desktop's own events are handled. Returns once a descriptor is ready,
  // the time is up, or desktop events were handled; revents are filled in.
  virtual void Wait(pollfd* fds, std::size_t count, int timeoutMs) = 0;

  // A window of the main thread was created (after WM_CREATE) or is about
  // to be destroyed (its children are destroyed before it).
  virtual void WindowCreated(HWND hwnd) = 0;
  virtual void WindowDestroyed(HWND hwnd) = 0;
  virtual void WindowChanged(HWND hwnd, Aspect aspect) = 0;

  // The person drags the window by its caption (WM_NCLBUTTONDOWN with
  // HTCAPTION while the button is down): the desktop moves it.
  virtual void StartMove(HWND hwnd) = 0;

  // Shows a modal message box and returns at once; `done` is called with
  // the button chosen (IDOK, IDCANCEL, …) from inside a later Wait.
  virtual void ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                              UINT type, std::function<void(int)> done) = 0;

  // A notification icon was added or changed; `removed` when it is gone.
  virtual void NotifyIconChanged(const NotifyIconInfo& icon, bool removed) = 0;

  // The screen's rectangle.
  virtual RECT DesktopRect() = 0;

  // The dialog base units (cx: the average width of a letter, cy: the
  // height of a line as the desktop draws wrapped text) of the font a
  // dialog of `fontName` at `pointSize` shows its controls in.
  virtual SIZE DialogBaseUnits(const std::string& fontName, int pointSize) = 0;

  // Whether a control of the window class `className` ("Button",
  // "Static", …) and `style` shows `text` whole in a box of `size` pixels,
  // as the desktop draws it: a static's text wrapped between words, a
  // button's inside its frame. A control that shows no text fits.
  virtual bool TextFits(const std::string& className, DWORD style, const std::string& text,
                        SIZE size) = 0;
};

// The presentation of the calling thread: the desktop on the main thread of
// a process with a display, else null. Loads the desktop library on first
// use; a library that cannot be loaded leaves the process headless (said
// once on standard error).
Presentation* CurrentPresentation();

// Whether this process presents its windows on a desktop (a display is
// there and VARNEX_HEADLESS is not 1); loads nothing.
bool DesktopWanted();

// The presentation if it is loaded already and the calling thread is its
// thread; never loads it.
Presentation* ActivePresentation();

// The entry point of the desktop library: a presentation for the calling
// thread, or null when the desktop cannot be reached.
using CreatePresentationFn = Presentation* (*)();
inline constexpr const char* kCreatePresentationSymbol = "VarnexCreatePresentation";

}  // namespace user
