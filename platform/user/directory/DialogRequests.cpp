// Requests of other processes that act on a dialog's controls, carried out
// on the dialog's owner thread as the program itself would.

#include <string>

#include "platform/user/User.h"
#include "platform/user/core/Window.h"
#include "platform/user/directory/Internal.h"

namespace user::detail {

LRESULT ClickHere(HWND dialog, int childId) {
  if (!IsWindow(dialog)) {
    return 0;
  }
  const HWND control = GetDlgItem(dialog, childId);
  char cls[16] = {};
  if (control != nullptr && GetClassNameA(control, cls, sizeof cls) > 0 &&
      ToLower(cls) == "button") {
    SendMessageA(control, BM_CLICK, 0, 0);
  } else {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(childId), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
  }
  return 1;
}

LRESULT SetTextHere(HWND dialog, int childId, const std::string& text) {
  if (!IsWindow(dialog)) {
    return 0;
  }
  const HWND control = GetDlgItem(dialog, childId);
  if (control == nullptr) {
    return 0;
  }
  SetWindowTextA(control, text.c_str());
  return 1;
}

}  // namespace user::detail
