/*
 * Keeps the process's notification icons in one list, keyed by window and id and guarded by a
 * mutex of its own. Shell_NotifyIconA adds, changes or removes an entry and then, outside the
 * lock, tells the current presentation of it. NotifyIcons hands out a copy of the list.
 * NotifyIconHere delivers a mouse event by calling the window's procedure with the icon's callback
 * message.
 */
#include "platform/user/NotifyIcon.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/user/Presentation.h"
#include "platform/user/User.h"
#include "platform/user/core/Internal.h"

namespace user {
namespace {

std::mutex& IconMutex() {
  // It is never destroyed, so no exit-time destructor order can reach a dead mutex; the list below
  // is kept the same way.
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::vector<NotifyIconInfo>& Icons() {
  static auto* icons = new std::vector<NotifyIconInfo>;
  return *icons;
}

// Only fields whose NIF flag is set change. The tip stops at the first NUL or at the buffer's end,
// so an unterminated szTip is still read within bounds.
void Apply(NotifyIconInfo* icon, const NOTIFYICONDATAA& data) {
  if ((data.uFlags & NIF_MESSAGE) != 0) {
    icon->callbackMessage = data.uCallbackMessage;
  }
  if ((data.uFlags & NIF_ICON) != 0) {
    icon->icon = data.hIcon;
  }
  if ((data.uFlags & NIF_TIP) != 0) {
    icon->tip.assign(data.szTip, strnlen(data.szTip, sizeof data.szTip));
  }
}

}  // namespace

namespace {

// NIM_ADD fails on a duplicate window and id. NIM_MODIFY and NIM_DELETE fail when no entry
// matches. `changed` receives a copy of the entry, which for a delete is the removed one.
BOOL ChangeIcons(DWORD message, const NOTIFYICONDATAA* data, NotifyIconInfo* changed) {
  std::lock_guard lock(IconMutex());
  auto& icons = Icons();
  auto it = std::find_if(icons.begin(), icons.end(), [&](const NotifyIconInfo& icon) {
    return icon.hwnd == data->hWnd && icon.id == data->uID;
  });
  switch (message) {
    case NIM_ADD: {
      if (it != icons.end()) {
        return FALSE;
      }
      NotifyIconInfo icon;
      icon.hwnd = data->hWnd;
      icon.id = data->uID;
      Apply(&icon, *data);
      icons.push_back(icon);
      *changed = icon;
      return TRUE;
    }
    case NIM_MODIFY:
      if (it == icons.end()) {
        return FALSE;
      }
      Apply(&*it, *data);
      *changed = *it;
      return TRUE;
    case NIM_DELETE:
      if (it == icons.end()) {
        return FALSE;
      }
      *changed = *it;
      icons.erase(it);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data) {
  if (data == nullptr || !IsWindow(data->hWnd)) {
    return FALSE;
  }
  NotifyIconInfo changed;
  if (!ChangeIcons(message, data, &changed)) {
    return FALSE;
  }
  // On a desktop the icon appears in the notification area; headless the
  // list above is all there is.
  if (auto* desktop = CurrentPresentation()) {
    desktop->NotifyIconChanged(changed, message == NIM_DELETE);
  }
  return TRUE;
}

std::vector<NotifyIconInfo> NotifyIcons() {
  std::lock_guard lock(IconMutex());
  return Icons();
}

namespace detail {

LRESULT NotifyIconHere(HWND hwnd, UINT mouseMessage) {
  NotifyIconInfo target;
  bool found = false;
  {
    std::lock_guard lock(IconMutex());
    for (const auto& icon : Icons()) {
      // The window's first icon that has a callback message is used; icons without one are
      // skipped.
      if (icon.hwnd == hwnd && icon.callbackMessage != 0) {
        target = icon;
        found = true;
        break;
      }
    }
  }
  if (!found) {
    return 0;
  }
  // Called after the icon lock is released, with the icon id as wParam and the mouse message as
  // lParam.
  CallProc(hwnd, target.callbackMessage, target.id, static_cast<LPARAM>(mouseMessage));
  return 1;
}

}  // namespace detail
}  // namespace user
