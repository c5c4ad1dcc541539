// Notification icons in the desktop's notification area. A click, a double
// click and the context click reach the icon's window as its callback
// message, posted: wParam the icon id, lParam the mouse message.

#include <QPainter>
#include <QSystemTrayIcon>

#include "platform/desktop/internal/Desktop.h"
#include "platform/user/NotifyIcon.h"
#include "platform/user/User.h"

namespace desktop {
namespace {

QIcon TrayImage(HICON icon) {
  const QImage image = IconImage(icon);
  if (!image.isNull()) {
    return QIcon(QPixmap::fromImage(image));
  }
  // The area shows nothing for an icon without pixels: a plain square.
  QPixmap square(16, 16);
  square.fill(Qt::darkGray);
  return QIcon(square);
}

LPARAM MouseMessage(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::DoubleClick:
      return user::WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Context:
      return user::WM_RBUTTONUP;
    default:
      return user::WM_LBUTTONUP;
  }
}

}  // namespace

void DesktopPresentation::NotifyIconChanged(const user::NotifyIconInfo& info, bool removed) {
  const auto key = std::make_pair(info.hwnd, info.id);
  auto it = m_trayIcons.find(key);
  if (removed) {
    if (it != m_trayIcons.end()) {
      it->second->hide();
      Discard(it->second);
      m_trayIcons.erase(it);
    }
    return;
  }
  QSystemTrayIcon* tray = it != m_trayIcons.end() ? it->second : nullptr;
  if (tray == nullptr) {
    tray = new QSystemTrayIcon;
    m_trayIcons[key] = tray;
    const HWND hwnd = info.hwnd;
    const UINT id = info.id;
    QObject::connect(tray, &QSystemTrayIcon::activated, tray,
                     [hwnd, id](QSystemTrayIcon::ActivationReason reason) {
                       for (const auto& icon : user::NotifyIcons()) {
                         if (icon.hwnd == hwnd && icon.id == id && icon.callbackMessage != 0) {
                           user::PostMessageA(hwnd, icon.callbackMessage, id, MouseMessage(reason));
                         }
                       }
                     });
  }
  tray->setIcon(TrayImage(info.icon));
  tray->setToolTip(WidgetText(info.tip));
  tray->show();
}

}  // namespace desktop
