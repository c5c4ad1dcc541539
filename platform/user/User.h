#pragma once
// Windows, per-thread message queues, sent and posted messages, timers and
// the search for top-level windows of every process of the suite.
//
// The thread that creates a window owns it: its procedure, timers and
// destruction run there, inside that thread's GetMessageA / PeekMessageA /
// SendMessageA. A thread gets its queue the first time it uses one of these
// functions. Window handles name a window of any process of the suite;
// requests to windows of another process go through the window directory
// (see WindowDirectory.h), where only the close request, showing, hiding and
// the visibility query cross.

#include "platform/Types.h"
#include "platform/user/Messages.h"

namespace user {

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  void* hCursor;
  void* hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

// lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

// --- Window classes and windows -------------------------------------------

// Registers a window class for this process; the procedure of every window
// of the class. Returns 0 when the name is taken or missing. The built-in
// classes are "#32770" (dialogs), "Button", "Edit", "ListBox" and "Static".
WORD RegisterClassA(const WNDCLASSA* wc);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);

// Creates a window owned by the calling thread. With WS_CHILD, `parent` is
// the parent and `menu` carries the child id; without it the window is
// top-level and `parent` is its owner. `parent` == HWND_MESSAGE makes a
// message-only window, which is never listed, found or shown. The procedure
// receives WM_NCCREATE, WM_CREATE (returning -1 from it fails the creation)
// and, for WS_VISIBLE, WM_SHOWWINDOW.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);

// Destroys a window of the calling thread: WM_DESTROY reaches the window
// while its children still exist, then its children and the top-level
// windows it owns are destroyed the same way, then WM_NCDESTROY; the handle
// is invalid afterwards and its timers are gone. FALSE for a window of
// another thread or an invalid handle.
BOOL DestroyWindow(HWND hwnd);

BOOL IsWindow(HWND hwnd);
HWND GetParent(HWND hwnd);  // the parent of a child, the owner of a top-level window
HWND GetDlgItem(HWND dialog, int childId);
int GetDlgCtrlID(HWND hwnd);
// Thread id (gettid) of the owner thread; the process id into *processId.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
DWORD GetCurrentThreadId();

BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLengthA(HWND hwnd);
int GetClassNameA(HWND hwnd, LPSTR buffer, int size);

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// --- Showing, placement, rectangles ----------------------------------------

// Returns whether the window was visible before. Works on a window of any
// process of the suite.
BOOL ShowWindow(HWND hwnd, int command);
// The window and all its parents are visible. Works across processes.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Screen coordinates. Windows have no frame: the client area is the window.
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
HWND GetDesktopWindow();
// The desktop rectangle (headless: 1920 × 1080 unless set otherwise).
void SetDesktopSize(int width, int height);
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// A window needs painting: WM_PAINT is generated when the owner thread's
// queue is otherwise empty and the window is visible; handling WM_PAINT
// (DefWindowProcA, or ValidateRect) marks it painted.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL UpdateWindow(HWND hwnd);

// --- Queues ------------------------------------------------------------------

// Waits for the next posted message, timer or paint of the calling thread,
// handling sent messages and registered descriptors meanwhile. FALSE on
// WM_QUIT, -1 on an invalid window filter.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
// Queues a message for the window's owner thread and returns at once. To a
// window of another process only WM_CLOSE and WM_POWERBROADCAST are carried.
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Same thread: a direct call. Another thread or process: blocks until the
// owner thread has handled the message, handling meanwhile the messages
// sent to the calling thread's own windows, so that two threads or two
// processes sending to each other at once both go on. To another process
// only WM_CLOSE and WM_POWERBROADCAST are carried; the result is 0 when the
// window or its process is gone.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessageA(HWND dialog, int childId, UINT msg, WPARAM wParam, LPARAM lParam);
// Whether the calling thread is handling a message sent from another thread
// or process.
BOOL InSendMessage();

// --- Timers ------------------------------------------------------------------

// A timer of `hwnd` (which must belong to the calling thread) on the
// monotonic clock: WM_TIMER (wParam = id) is generated when due, at most one
// pending per timer, after posted messages. Setting an existing id restarts
// it. Returns the id, 0 on failure.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// --- Finding windows -----------------------------------------------------------

// The newest top-level window of any process of the suite whose class and
// caption match (null: any). Both compare without regard to letter case.
HWND FindWindowA(LPCSTR className, LPCSTR caption);

// --- Message boxes ---------------------------------------------------------------

// Headless: writes "caption: text" to standard error, records the box (see
// MessageBoxLog.h) and answers at once with the first button (IDOK).
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

}  // namespace user
