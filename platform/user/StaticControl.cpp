// Labels, frames and sunken labels: text only, headless.

#include "platform/user/internal/Internal.h"

namespace user::detail {

LRESULT StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace user::detail
