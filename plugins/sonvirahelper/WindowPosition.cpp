/*
 * Saves and restores the virtual display window's top-left corner as decimal text under the
 * current user's position key. RestoreWindowPosition reads both values, clamps them against the
 * desktop and the window's own size, and moves the window without resizing or activating it.
 * SaveWindowPosition writes the window's left and top edges. Both open the key through
 * OpenPositionKey, which creates it when missing, and both close it before returning.
 */
#include "plugins/sonvirahelper/internal/WindowPosition.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/registry/Registry.h"
#include "platform/user/User.h"
#include "plugins/sonvirahelper/internal/PlayerScreen.h"

namespace sonvira {
namespace {

// A coordinate's value, 0 when it is missing or unreadable. The saved text
// has no terminator of its own.
int ReadCoordinate(HKEY key, const char* name) {
  BYTE text[256] = {};
  // One byte is kept back, so a value of 255 bytes still leaves room for the terminator written
  // below.
  DWORD size = sizeof text - 1;
  DWORD type = 0;
  if (registry::RegQueryValueExA(key, name, nullptr, &type, text, &size) != ERROR_SUCCESS) {
    return 0;
  }
  text[std::min<DWORD>(size, sizeof text - 1)] = '\0';
  // " 300px" gives 300 and "x" gives 0, since only the leading digits count.
  return DecimalPrefix(reinterpret_cast<const char*>(text));
}

void WriteCoordinate(HKEY key, const char* name, LONG value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  // The length leaves out the terminator, which is why ReadCoordinate adds its own.
  registry::RegSetValueExA(key, name, 0, registry::REG_SZ, reinterpret_cast<const BYTE*>(text),
                           static_cast<DWORD>(std::strlen(text)));
}

HKEY OpenPositionKey() {
  HKEY key = nullptr;
  if (registry::RegCreateKeyExA(registry::HKEY_CURRENT_USER, kPositionKey, 0, nullptr, 0,
                                registry::KEY_ALL_ACCESS, nullptr, &key,
                                nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

}  // namespace

void RestoreWindowPosition(HWND window) {
  // Step 1: the key, made when missing.
  const HKEY key = OpenPositionKey();
  if (key == nullptr) return;
  RECT desktop{};
  RECT own{};
  user::GetWindowRect(user::GetDesktopWindow(), &desktop);
  user::GetWindowRect(window, &own);
  // Steps 2 and 3: on the desktop, even when the desktop is smaller than
  // the window.
  int x = ReadCoordinate(key, "PosX");
  // With a desktop 1280 wide and a window 271 wide, a saved 5000 becomes 1009 and -40 becomes 0; a
  // desktop smaller than the window gives a negative bound, and the max then yields 0.
  x = std::max(std::min(x, static_cast<int>(desktop.right - (own.right - own.left))), 0);
  int y = ReadCoordinate(key, "PosY");
  y = std::max(std::min(y, static_cast<int>(desktop.bottom - (own.bottom - own.top))), 0);
  // Step 4.
  registry::RegCloseKey(key);
  user::SetWindowPos(window, nullptr, x, y, 0, 0,
                     user::SWP_NOSIZE | user::SWP_NOZORDER | user::SWP_NOACTIVATE);
}

void SaveWindowPosition(HWND window) {
  RECT rect{};
  // The rectangle is read first; if the key cannot be opened, nothing is saved.
  user::GetWindowRect(window, &rect);
  const HKEY key = OpenPositionKey();
  if (key == nullptr) return;
  WriteCoordinate(key, "PosX", rect.left);
  WriteCoordinate(key, "PosY", rect.top);
  registry::RegCloseKey(key);
}

}  // namespace sonvira
