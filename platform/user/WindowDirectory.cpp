// The window directory as seen from this process. Other processes are not
// reachable yet: only this process's own windows are listed.

#include "platform/user/WindowDirectory.h"

#include <algorithm>

#include "platform/user/Window.h"

namespace user::directory {

std::vector<WindowInfo> ListWindows() {
  std::vector<detail::WindowEntry> entries;
  {
    auto& table = detail::WindowTable::Get();
    std::lock_guard lock(table.Mutex());
    entries = table.TopLevelEntries();
  }
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.createdNs != b.createdNs ? a.createdNs > b.createdNs : a.handle > b.handle;
  });
  std::vector<WindowInfo> list;
  for (auto& e : entries) {
    list.push_back(WindowInfo{reinterpret_cast<HWND>(e.handle), e.pid, std::move(e.className),
                              std::move(e.caption), e.visible});
  }
  return list;
}

LRESULT SendMessageTo(HWND, UINT, WPARAM, LPARAM) {
  return 0;
}
bool PostMessageTo(HWND, UINT, WPARAM, LPARAM) {
  return false;
}
bool ShowWindowOf(HWND, int) {
  return false;
}
bool IsWindowVisibleOf(HWND) {
  return false;
}
bool ClickControl(HWND, int) {
  return false;
}
bool NotifyIconEvent(HWND, UINT) {
  return false;
}

}  // namespace user::directory
