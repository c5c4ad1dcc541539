#pragma once
// The desktop presentation of the suite's windows, with Qt Widgets. Loaded
// by platform/user when the process has a display; nothing outside this
// folder knows Qt.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "platform/user/Presentation.h"

class QSystemTrayIcon;

namespace desktop {

class DesktopPresentation final : public user::Presentation {
 public:
  DesktopPresentation();
  ~DesktopPresentation() override;

  void Wait(pollfd* fds, std::size_t count, int timeoutMs) override;
  void WindowCreated(HWND hwnd) override;
  void WindowDestroyed(HWND hwnd) override;
  void WindowChanged(HWND hwnd, user::Aspect aspect) override;
  void StartMove(HWND hwnd) override;
  void ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type,
                      std::function<void(int)> done) override;
  void NotifyIconChanged(const user::NotifyIconInfo& icon, bool removed) override;
  RECT DesktopRect() override;
  SIZE DialogBaseUnits(const std::string& fontName, int pointSize) override;
  bool TextFits(const std::string& className, DWORD style, const std::string& text,
                SIZE size) override;

  // The widget that presents a window, or null.
  QWidget* WidgetOf(HWND hwnd) const;

 private:
  // Widgets whose deletion waits for the next Wait (they may be on the
  // stack of the handler that ended them).
  void Discard(QObject* object);

  std::map<HWND, QPointer<QWidget>> m_widgets;
  std::map<std::pair<HWND, UINT>, QSystemTrayIcon*> m_trayIcons;
  std::vector<QPointer<QObject>> m_discarded;
};

// A window's surface as an image (empty when the window has none).
QImage SurfaceImage(HWND hwnd);
// An icon handle's pixels as an image (empty for none).
QImage IconImage(HICON icon);
// The model's text for a widget: "&&" is a literal ampersand, a single "&"
// marks the mnemonic; Qt reads both the same way, and UTF-8 becomes QString.
QString WidgetText(const std::string& text);
std::string WindowText(HWND hwnd);
// The window's rectangle: screen coordinates for a top-level window, the
// parent's client coordinates for a child.
QRect WindowGeometry(HWND hwnd);

}  // namespace desktop
