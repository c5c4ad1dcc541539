#pragma once
// The window directory: top-level windows of every process of the suite.
// Each process that has top-level windows answers for them on a Unix socket
// in $XDG_RUNTIME_DIR/varnex/windows/ (a private folder); the functions
// below ask those processes. FindWindowA, SendMessageA, PostMessageA,
// ShowWindow and IsWindowVisible use them for handles of other processes;
// varnex-ctl uses them directly.

#include <string>
#include <vector>

#include "platform/Types.h"

namespace user::directory {

struct WindowInfo {
  HWND hwnd = nullptr;
  DWORD pid = 0;
  std::string className;
  std::string caption;
  bool visible = false;
};

// Every top-level window of every live process (this one included), newest
// first. Entries of processes that have died are skipped and removed.
std::vector<WindowInfo> ListWindows();

// Requests to a window of another process; false or 0 when the window or
// its process is gone or the request is not one that crosses processes.
// Only WM_CLOSE and WM_POWERBROADCAST (with its event code) are carried by
// SendMessageTo and PostMessageTo. SendMessageTo
// waits as SendMessageA does, handling messages sent to the calling thread's
// own windows meanwhile.
LRESULT SendMessageTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool PostMessageTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The window's visibility before the call.
bool ShowWindowOf(HWND hwnd, int command);
bool IsWindowVisibleOf(HWND hwnd);

// For varnex-ctl, on a window of any process: the command of a dialog's
// control as if it had been clicked (WM_COMMAND with BN_CLICKED), and a
// mouse event on the window's notification icon (its callback message).
// False when the window, control or icon does not exist.
bool ClickControl(HWND dialog, int childId);
// The text of a dialog's control (at most 4096 bytes are carried), set as
// the program would set it: an edit box tells its dialog of the change.
bool SetControlText(HWND dialog, int childId, const std::string& text);
bool NotifyIconEvent(HWND hwnd, UINT mouseMessage);

// What came of asking a dialog's hosted control for a verb.
enum class VerbRequest {
  kStarted,    // the control takes verbs; the verb is carried out on its thread
  kNoControl,  // the dialog has no control of that id that hosts an object
  kNoVerbs,    // the hosted object takes no verbs
  kNoWindow,   // the dialog or its process is gone
};
// For varnex-ctl: asks the object hosted by the dialog's control `childId`
// for `verb` (see OleObject.h), as its container would. Returns once the
// verb is under way, without waiting for what it shows (a property sheet
// stays open until it is closed).
VerbRequest RequestControlVerb(HWND dialog, int childId, LONG verb);

}  // namespace user::directory
