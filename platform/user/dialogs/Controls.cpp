// The built-in window classes and what the controls share.

#include <mutex>

#include "platform/user/core/Window.h"
#include "platform/user/dialogs/Internal.h"

namespace user::detail {

void RegisterBuiltinClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& table = WindowTable::Get();
    std::lock_guard lock(table.Mutex());
    table.AddClass(WindowClass{"#32770", DialogWndProc});
    table.AddClass(WindowClass{"Button", ButtonWndProc});
    table.AddClass(WindowClass{"Edit", EditWndProc});
    table.AddClass(WindowClass{"ListBox", ListBoxWndProc});
    table.AddClass(WindowClass{"Static", StaticWndProc});
    table.AddClass(WindowClass{"VarnexControlHost", ControlHostWndProc});
  });
}

namespace {
// Every window of the process may be of a built-in class.
[[maybe_unused]] const bool g_lent = (LendBuiltinClasses(&RegisterBuiltinClasses), true);
}  // namespace

void NotifyParent(HWND control, WORD code) {
  const HWND parent = GetParent(control);
  if (parent != nullptr) {
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
                 reinterpret_cast<LPARAM>(control));
  }
}

}  // namespace user::detail
