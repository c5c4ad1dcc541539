// Push buttons and check boxes.

#include "platform/user/dialogs/Internal.h"

namespace user::detail {
namespace {

// Per-button check state, attached at WM_CREATE; every handler below finds it through ExtraOf and
// does nothing to it when it is missing.
struct ButtonState : WindowExtra {
  UINT check = BST_UNCHECKED;
};

}  // namespace

LRESULT ButtonWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      SetExtra(hwnd, std::make_shared<ButtonState>());
      return 0;
    case BM_GETCHECK: {
      auto state = ExtraOf<ButtonState>(hwnd);
      return state ? state->check : BST_UNCHECKED;
    }
    case BM_SETCHECK:
      if (auto state = ExtraOf<ButtonState>(hwnd)) {
        // Any wParam other than BST_CHECKED unchecks the button, so BST_INDETERMINATE reads back
        // as unchecked.
        state->check = wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
      }
      Present(hwnd, Aspect::kState);
      return 0;
    case BM_CLICK:
    // A click message and a mouse release are handled alike, and a disabled button ignores both.
    case WM_LBUTTONUP: {
      if (!IsWindowEnabled(hwnd)) {
        return 0;
      }
      // An automatic check box turns over before its dialog hears of it.
      if ((GetWindowLongPtrA(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
        if (auto state = ExtraOf<ButtonState>(hwnd)) {
          state->check = state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        }
        Present(hwnd, Aspect::kState);
      }
      // The parent hears BN_CLICKED on every enabled click, whatever the button's style.
      NotifyParent(hwnd, BN_CLICKED);
      return 0;
    }
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

}  // namespace user::detail
