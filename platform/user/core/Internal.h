#pragma once
// Internal: what the files of the message core share, and what the layers
// above it (dialogs and controls, the window directory) use of it.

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

// Forgets the windows of a thread that ends without destroying them.
void OnThreadExit(pid_t tid);

// Runs `op` on the thread that owns `hwnd` and returns its result: at once
// on that thread, else through its queue, waiting as SendMessageA waits.
// 0 when the window or its thread is gone.
LRESULT RunOnOwner(HWND hwnd, std::function<LRESULT()> op);

// Hands a message for a local window to its owner thread and calls
// `complete` with the result there (0 when the window or thread is gone).
// Used by the window directory's endpoint on behalf of other processes.
void SendAsync(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, std::function<LRESULT()> op,
               const std::function<void(LRESULT)>& complete);

// The local part of ShowWindow, on the owner thread.
BOOL ShowWindowHere(HWND hwnd, int command);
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

// What the layers above lend the core as the library loads (each sets its
// part once, from an initialiser of its own): the core knows neither the
// built-in window classes nor the windows of other processes itself.
//
// The built-in classes (dialog boxes and controls): `registerThem` is
// called once before the first class is registered or looked up.
void LendBuiltinClasses(void (*registerThem)());
void EnsureBuiltinClasses();

// The windows of other processes (the window directory). Each function is
// called for a handle that is not of this process; see WindowDirectory.h.
struct RemoteWindows {
  bool (*post)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT (*send)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool (*show)(HWND hwnd, int command);  // the visibility before the call
  bool (*isVisible)(HWND hwnd);
  // The process has a top-level window: other processes may look for it.
  void (*topLevelCreated)();
};
void LendRemoteWindows(const RemoteWindows* windows);
// The windows of other processes as lent; without a lender a handle of
// another process is taken for one that is gone (false, 0).
const RemoteWindows* Remote();

}  // namespace user::detail
