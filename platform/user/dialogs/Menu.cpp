// The system menu of a window. Its handle is the window's handle, seen as a
// menu; the menu starts empty and holds what the program appends.

#include <cstring>

#include "platform/user/DialogBox.h"
#include "platform/user/core/Window.h"

namespace user {
namespace {

// The menu handle is the window handle cast back, the inverse of GetSystemMenu, so every menu call
// looks the window up again under the table's lock.
HWND WindowOf(HMENU menu) {
  return reinterpret_cast<HWND>(menu);
}

}  // namespace

// Returns null for an unknown window or one without WS_SYSMENU; with revert it empties the
// appended items and also returns null.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  auto& table = detail::WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  if (!window || (window->style & WS_SYSMENU) == 0) {
    return nullptr;
  }
  if (revert) {
    window->systemMenu.clear();
    return nullptr;
  }
  return reinterpret_cast<HMENU>(hwnd);
}

// A separator is stored with id 0 and empty text whatever was passed, and null text is stored as
// empty; items keep their append order, which is the position the other calls use.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
  auto& table = detail::WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(WindowOf(menu));
  if (!window) {
    return FALSE;
  }
  const bool separator = (flags & MF_SEPARATOR) != 0;
  window->systemMenu.push_back(
      detail::MenuItem{flags, separator ? 0 : id, separator || text == nullptr ? "" : text});
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  auto& table = detail::WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(WindowOf(menu));
  return window ? static_cast<int>(window->systemMenu.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  auto& table = detail::WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(WindowOf(menu));
  if (!window || position < 0 || position >= static_cast<int>(window->systemMenu.size())) {
    return static_cast<UINT>(-1);
  }
  return static_cast<UINT>(window->systemMenu[position].id);
}

// Counts the position as an index and ignores the flags. A null buffer or a size of zero returns
// the full length; otherwise at most size-1 bytes are copied and terminated, so "Close" with size
// 4 gives "Clo" and returns 3.
int GetMenuStringA(HMENU menu, UINT position, LPSTR buffer, int size, UINT) {
  auto& table = detail::WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(WindowOf(menu));
  if (!window || position >= window->systemMenu.size()) {
    return 0;
  }
  const std::string& text = window->systemMenu[position].text;
  if (buffer == nullptr || size <= 0) {
    return static_cast<int>(text.size());
  }
  const auto n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

}  // namespace user
