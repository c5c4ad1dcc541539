// The geometry of windows: their rectangles on the screen, the desktop, moving
// and sizing.

#include <cstdint>

#include "platform/user/User.h"
#include "platform/user/core/Internal.h"
#include "platform/user/core/Window.h"

namespace user {

using detail::CallProc;
using detail::WindowTable;

// The desktop handle answers with the table's desktop rectangle; other windows go through
// ScreenRect, so a child stored in its parent's client coordinates comes back in screen
// coordinates. Null `rect` or an unknown handle fails.
BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (rect == nullptr) {
    return FALSE;
  }
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  if (hwnd == GetDesktopWindow()) {
    *rect = table.Desktop();
    return TRUE;
  }
  auto window = table.Find(hwnd);
  if (!window) {
    return FALSE;
  }
  *rect = table.ScreenRect(*window);
  return TRUE;
}

// Windows have no frame here: the client rectangle is the window rectangle moved to 0,0, so a
// window at 100,50,400,250 has client 0,0,300,200.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  RECT screen{};
  if (rect == nullptr || !GetWindowRect(hwnd, &screen)) {
    return FALSE;
  }
  *rect = RECT{0, 0, screen.right - screen.left, screen.bottom - screen.top};
  return TRUE;
}

// Offsets by the window's screen origin: client point 10,10 of a window at 100,50 becomes 110,60;
// ScreenToClient subtracts the same.
BOOL ClientToScreen(HWND hwnd, POINT* point) {
  RECT screen{};
  if (point == nullptr || !GetWindowRect(hwnd, &screen)) {
    return FALSE;
  }
  point->x += screen.left;
  point->y += screen.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  RECT screen{};
  if (point == nullptr || !GetWindowRect(hwnd, &screen)) {
    return FALSE;
  }
  point->x -= screen.left;
  point->y -= screen.top;
  return TRUE;
}

HWND GetDesktopWindow() {
  // A fixed handle that no window of any process can have (serial 0).
  static const HWND desktop = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(1) << 32);
  return desktop;
}

void SetDesktopSize(int width, int height) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  table.SetDesktop(RECT{0, 0, width, height});
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (!IsWindow(hwnd)) {
    return FALSE;
  }
  // The change is a closure given to RunOnOwner and its nonzero result becomes TRUE. Moving keeps
  // the size and sizing keeps the top-left: rect 0,0,200,100 with x 30, y 40 and no flags becomes
  // 30,40,230,140.
  return detail::RunOnOwner(
             hwnd,
             [=]() -> LRESULT {
               bool moved = false;
               bool sized = false;
               RECT r{};
               {
                 auto& table = WindowTable::Get();
                 std::lock_guard lock(table.Mutex());
                 auto window = table.Find(hwnd);
                 if (!window) {
                   return FALSE;
                 }
                 r = window->rect;
                 if ((flags & SWP_NOMOVE) == 0 && (x != r.left || y != r.top)) {
                   r = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
                   moved = true;
                 }
                 if ((flags & SWP_NOSIZE) == 0 &&
                     (cx != r.right - r.left || cy != r.bottom - r.top)) {
                   r.right = r.left + cx;
                   r.bottom = r.top + cy;
                   sized = true;
                 }
                 // Only a size change marks the window for paint and erase; the lock ends before
                 // Present and the procedure calls, and WM_MOVE and WM_SIZE carry each value cut
                 // to 16 bits.
                 window->rect = r;
                 if (sized) {
                   window->needsPaint = true;
                   window->needsErase = true;
                 }
                 if ((flags & SWP_NOZORDER) == 0) {
                   if (insertAfter == HWND_TOPMOST) {
                     window->exStyle |= WS_EX_TOPMOST;
                   } else if (insertAfter == HWND_NOTOPMOST) {
                     window->exStyle &= ~WS_EX_TOPMOST;
                   }
                 }
               }
               detail::Present(hwnd, Aspect::kPlacement);
               if (moved) {
                 CallProc(hwnd, WM_MOVE, 0,
                          MAKELPARAM(static_cast<WORD>(r.left), static_cast<WORD>(r.top)));
               }
               if (sized) {
                 CallProc(hwnd, WM_SIZE, 0,
                          MAKELPARAM(static_cast<WORD>(r.right - r.left),
                                     static_cast<WORD>(r.bottom - r.top)));
               }
               if ((flags & SWP_SHOWWINDOW) != 0) {
                 detail::ShowWindowHere(hwnd, SW_SHOWNA);
               } else if ((flags & SWP_HIDEWINDOW) != 0) {
                 detail::ShowWindowHere(hwnd, SW_HIDE);
               }
               return TRUE;
             }) != 0
             ? TRUE
             : FALSE;
}

// SWP_NOZORDER makes the null insertAfter ignored; with `repaint` the whole window is invalidated
// with erase, only after the move succeeded.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  if (!SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE)) {
    return FALSE;
  }
  if (repaint) {
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  return TRUE;
}

}  // namespace user
