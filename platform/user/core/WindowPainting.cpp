// Paint requests: a window marked for painting gets WM_PAINT when its thread
// next finds no message waiting, or at once through UpdateWindow.

#include "platform/user/User.h"
#include "platform/user/core/ThreadQueue.h"
#include "platform/user/core/Window.h"

namespace user {

using detail::WindowTable;

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  if (!window) {
    return FALSE;
  }
  window->needsPaint = true;
  window->needsErase = window->needsErase || erase != FALSE;
  window->queue->Wake();
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  if (!window) {
    return FALSE;
  }
  window->needsPaint = false;
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  bool paint = false;
  {
    auto& table = WindowTable::Get();
    std::lock_guard lock(table.Mutex());
    auto window = table.Find(hwnd);
    if (!window) {
      return FALSE;
    }
    paint = window->needsPaint && table.IsVisible(*window);
    if (paint) {
      window->needsPaint = false;
    }
  }
  if (paint) {
    SendMessageA(hwnd, WM_PAINT, 0, 0);
  }
  return TRUE;
}

}  // namespace user
