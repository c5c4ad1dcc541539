// The default handling of window messages.

#include <algorithm>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"
#include "platform/user/WindowSurface.h"
#include "platform/user/core/Internal.h"
#include "platform/user/core/Window.h"

namespace user {

using detail::WindowTable;

// The default procedure. Each case reads or changes the window's record under the table's mutex.
// When the presentation must hear of a change, the lock is released before Present is called.
// Messages not listed here return 0.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& table = WindowTable::Get();
  switch (msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_SETTEXT: {
      {
        std::lock_guard lock(table.Mutex());
        auto window = table.Find(hwnd);
        if (!window) {
          return FALSE;
        }
        const char* text = reinterpret_cast<const char*>(lParam);
        // A null lParam clears the text rather than failing.
        window->text = text != nullptr ? text : "";
      }
      detail::Present(hwnd, Aspect::kText);
      return TRUE;
    }
    case WM_GETTEXT: {
      char* buffer = reinterpret_cast<char*>(lParam);
      if (buffer == nullptr || wParam == 0) {
        return 0;
      }
      std::lock_guard lock(table.Mutex());
      auto window = table.Find(hwnd);
      if (!window) {
        buffer[0] = '\0';
        return 0;
      }
      // At most wParam - 1 bytes are copied so the terminator always fits. For example, the text
      // "Hello" with wParam 4 copies "Hel" and returns 3. The result never counts the terminator.
      const auto n = std::min<std::size_t>(window->text.size(), wParam - 1);
      std::memcpy(buffer, window->text.data(), n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard lock(table.Mutex());
      auto window = table.Find(hwnd);
      return window ? static_cast<LRESULT>(window->text.size()) : 0;
    }
    case WM_SETICON: {
      HICON old = nullptr;
      {
        std::lock_guard lock(table.Mutex());
        auto window = table.Find(hwnd);
        if (!window) {
          return 0;
        }
        // Slot 1 holds the big icon and slot 0 takes every other wParam. The old handle of that
        // slot is returned, or 0 when the window is unknown.
        HICON& slot = window->icons[wParam == ICON_BIG ? 1 : 0];
        old = slot;
        slot = reinterpret_cast<HICON>(lParam);
      }
      detail::Present(hwnd, Aspect::kIcon);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_QUERYDRAGICON: {
      std::lock_guard lock(table.Mutex());
      auto window = table.Find(hwnd);
      // The drag icon is whatever the big-icon slot holds.
      return window ? reinterpret_cast<LRESULT>(window->icons[1]) : 0;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_NCLBUTTONDOWN:
      // A press on the caption drags the window; headless nothing moves.
      if (wParam == HTCAPTION) {
        if (auto* desktop = ActivePresentation()) {
          desktop->StartMove(hwnd);
        }
      }
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are masked off before matching, so a command with extra bits in them
      // still lands on its case.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          // Closing goes through WM_CLOSE rather than DestroyWindow, so a procedure that handles
          // WM_CLOSE can keep the window.
          SendMessageA(hwnd, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          break;
        default:
          break;
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      // BeginPaint is null for a message-only window. In that case the update region is cleared
      // with ValidateRect instead, so the window is marked painted either way.
      if (BeginPaint(hwnd, &paint) != nullptr) {
        EndPaint(hwnd, &paint);
      } else {
        ValidateRect(hwnd, nullptr);
      }
      return 0;
    }
    case WM_ERASEBKGND: {
      const auto dc = reinterpret_cast<HDC>(wParam);
      RECT client{};
      // This fills the client area with kDialogFace. It returns 1 in every case, including a null
      // DC or an unreadable client rectangle.
      if (dc != nullptr && GetClientRect(hwnd, &client)) {
        const HBRUSH face = gdi::CreateSolidBrush(kDialogFace);
        gdi::FillRect(dc, &client, face);
        gdi::DeleteObject(face);
      }
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace user
