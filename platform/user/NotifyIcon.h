#pragma once
// The notification icon of a window. Headless, the icons are kept as a list
// that tests and varnex-ctl reach; a mouse event on an icon reaches its
// window as the icon's callback message, wParam the icon id and lParam the
// mouse message (WM_LBUTTONDBLCLK for a double click).

#include <string>
#include <vector>

#include "platform/Types.h"

namespace user {

inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;
inline constexpr UINT NIF_MESSAGE = 0x1;
inline constexpr UINT NIF_ICON = 0x2;
inline constexpr UINT NIF_TIP = 0x4;

struct NOTIFYICONDATAA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  char szTip[128];
};

// NIM_ADD fails when the window already has an icon with that id; NIM_MODIFY
// and NIM_DELETE fail when it has none.
BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data);

struct NotifyIconInfo {
  HWND hwnd = nullptr;
  UINT id = 0;
  UINT callbackMessage = 0;  // 0: no callback
  HICON icon = nullptr;
  std::string tip;
};

// The icons of this process, in the order they were added.
std::vector<NotifyIconInfo> NotifyIcons();

}  // namespace user
