#pragma once
// Internal: helpers shared by the files of platform/user.

#include <functional>
#include <memory>
#include <string>

#include "platform/user/Presentation.h"
#include "platform/user/core/Window.h"

namespace user::detail {

// Calls the window's current procedure (0 when the window is gone).
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The window if it belongs to the calling thread.
std::shared_ptr<Window> FindOwn(HWND hwnd);

// Runs `op` on the thread that owns `hwnd` and returns its result: at once
// on that thread, else through its queue, waiting as SendMessageA waits.
// 0 when the window or its thread is gone.
LRESULT RunOnOwner(HWND hwnd, std::function<LRESULT()> op);

// Hands a message for a local window to its owner thread and calls
// `complete` with the result there (0 when the window or thread is gone).
// Used by the window directory's endpoint on behalf of other processes.
void SendAsync(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, std::function<LRESULT()> op,
               const std::function<void(LRESULT)>& complete);

// The local parts of the window functions, on the owner thread.
BOOL ShowWindowHere(HWND hwnd, int command);
// A dialog control's command as if clicked (BM_CLICK for a button, else
// WM_COMMAND with BN_CLICKED); 0 when the dialog is gone.
LRESULT ClickHere(HWND dialog, int childId);
// Sets the text of the dialog's control `childId` (an edit box tells its
// dialog of the change); 0 when the window or the control does not exist.
LRESULT SetTextHere(HWND dialog, int childId, const std::string& text);
// Whether the dialog's control `childId` hosts an object that takes verbs;
// when it does, `verb` is posted to the host, which carries it out from its
// queue (so that a modal verb does not hold up the asker). 0 when the dialog
// is gone, else 1 + the VerbRequest (WindowDirectory.h).
LRESULT VerbHere(HWND dialog, int childId, LONG verb);
// A mouse event on the window's first notification icon with a callback
// message; 0 when it has none.
LRESULT NotifyIconHere(HWND hwnd, UINT mouseMessage);

// The extra state of a window, when it is of type T.
template <typename T>
std::shared_ptr<T> ExtraOf(HWND hwnd) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  return window ? std::dynamic_pointer_cast<T>(window->extra) : nullptr;
}
void SetExtra(HWND hwnd, std::shared_ptr<WindowExtra> extra);

// Sends WM_COMMAND with a notification code to the control's parent.
void NotifyParent(HWND control, WORD code);

// The presentation once loaded, whatever the calling thread (null while
// headless).
Presentation* LoadedPresentation();
// Tells the presentation of a change of a window of the main thread; from
// another thread the main thread is told through its queue. Headless,
// nothing happens.
void Present(HWND hwnd, Aspect aspect);
// A window was created (the desktop library is loaded for the first
// top-level window of the main thread) or is being destroyed.
void PresentCreated(HWND hwnd);
void PresentDestroyed(HWND hwnd);
// SetWindowLongPtrA without telling the presentation.
LONG_PTR SetWindowLongHere(HWND hwnd, int index, LONG_PTR value);

// Registers the built-in classes once.
void RegisterBuiltinClasses();

// Window procedures of the built-in classes.
LRESULT DialogWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ButtonWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ControlHostWndProc(HWND, UINT, WPARAM, LPARAM);

// A dialog template's control named by class identifier "{…}"
// (ControlHost.cpp); null when the text is no identifier or the object
// cannot be created.
HWND CreateHostedControl(const std::string& clsidText, LPCSTR windowName, DWORD style,
                         const RECT& rect, HWND parent, int id);
// Drops the sink table of a dialog that is destroyed.
void ForgetSinks(HWND dialog);

}  // namespace user::detail
