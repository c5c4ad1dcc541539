// The presentation: the toolkit's application, the one wait of the main
// thread, and the widgets of the presented windows.

#include "platform/desktop/internal/Desktop.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/desktop/internal/Widgets.h"
#include "platform/user/User.h"

namespace desktop {
namespace {

// An X display named ":N" (or ":N.S") is reached through its socket; the
// toolkit ends the process when it cannot connect, so a stale DISPLAY (an
// SSH session whose forwarding is gone) is caught here first.
bool DisplayReachable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && std::strncmp(platform, "xcb", 3) != 0) {
    return true;  // offscreen, wayland, …: the toolkit's own business
  }
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (platform == nullptr && wayland != nullptr && wayland[0] != '\0') {
    return true;
  }
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] != ':') {
    return display != nullptr && display[0] != '\0';  // a remote display: trust it
  }
  const int number = std::atoi(display + 1);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d", number);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return false;
  }
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

DesktopPresentation::DesktopPresentation() = default;

DesktopPresentation::~DesktopPresentation() = default;

void DesktopPresentation::Discard(QObject* object) {
  m_discarded.emplace_back(object);
}

void DesktopPresentation::Wait(pollfd* fds, std::size_t count, int timeoutMs) {
  for (auto& object : m_discarded) {
    delete object.data();
  }
  m_discarded.clear();
  for (std::size_t i = 0; i < count; ++i) {
    fds[i].revents = 0;
  }
  if (::poll(fds, count, 0) > 0 || timeoutMs == 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  // The toolkit's dispatcher watches the queue's descriptors too, so one
  // wait serves both; it returns after it has handled something.
  std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
  for (std::size_t i = 0; i < count; ++i) {
    if ((fds[i].events & POLLIN) != 0) {
      notifiers.push_back(std::make_unique<QSocketNotifier>(fds[i].fd, QSocketNotifier::Read));
    }
    if ((fds[i].events & POLLOUT) != 0) {
      notifiers.push_back(std::make_unique<QSocketNotifier>(fds[i].fd, QSocketNotifier::Write));
    }
  }
  QTimer timer;
  if (timeoutMs > 0) {
    timer.setSingleShot(true);
    timer.start(timeoutMs);
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  notifiers.clear();
  if (::poll(fds, count, 0) < 0) {
    for (std::size_t i = 0; i < count; ++i) {
      fds[i].revents = 0;
    }
  }
}

QWidget* DesktopPresentation::WidgetOf(HWND hwnd) const {
  auto it = m_widgets.find(hwnd);
  return it == m_widgets.end() ? nullptr : it->second.data();
}

void DesktopPresentation::WindowCreated(HWND hwnd) {
  QWidget* parent = nullptr;
  if ((user::GetWindowLongPtrA(hwnd, user::GWL_STYLE) & user::WS_CHILD) != 0) {
    parent = WidgetOf(user::GetParent(hwnd));
    if (parent == nullptr) {
      return;  // its parent is not presented, nor is it
    }
  }
  m_widgets[hwnd] = MakeWidget(hwnd, parent);
}

void DesktopPresentation::WindowDestroyed(HWND hwnd) {
  auto it = m_widgets.find(hwnd);
  if (it == m_widgets.end()) {
    return;
  }
  QWidget* widget = it->second.data();
  m_widgets.erase(it);
  if (widget != nullptr) {
    widget->hide();
    widget->setProperty("varnexHwnd", QVariant());
    Discard(widget);
  }
}

void DesktopPresentation::WindowChanged(HWND hwnd, user::Aspect aspect) {
  if (QWidget* widget = WidgetOf(hwnd)) {
    Sync(widget, hwnd, aspect);
  }
}

void DesktopPresentation::StartMove(HWND hwnd) {
  QWidget* widget = WidgetOf(hwnd);
  if (widget != nullptr && widget->isWindow() && widget->windowHandle() != nullptr) {
    widget->windowHandle()->startSystemMove();
  }
}

RECT DesktopPresentation::DesktopRect() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return RECT{0, 0, 1920, 1080};
  }
  const QRect r = screen->geometry();
  return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace desktop

extern "C" __attribute__((visibility("default"))) user::Presentation* VarnexCreatePresentation() {
  if (!desktop::DisplayReachable()) {
    return nullptr;
  }
  if (QApplication::instance() == nullptr) {
    static int argc = 1;
    static char* argv[] = {program_invocation_short_name, nullptr};
    // Never destroyed: windows and icons live as long as the process.
    static const auto* application = new QApplication(argc, argv);
    (void)application;
    QApplication::setQuitOnLastWindowClosed(false);
  }
  static auto* presentation = new desktop::DesktopPresentation;
  return presentation;
}
