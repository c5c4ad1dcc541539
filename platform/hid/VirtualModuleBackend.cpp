#include "platform/hid/VirtualModuleBackend.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/hid/VirtualModuleProtocol.h"
#include "platform/hid/internal/VirtualModuleHandle.h"

namespace hid {

VirtualModuleBackend::VirtualModuleBackend(std::filesystem::path socket)
    : m_socket(std::move(socket)) {}

VirtualModuleBackend::VirtualModuleBackend()
    : VirtualModuleBackend(virtual_module::VirtualModuleSocketPath()) {}

VirtualModuleBackend::~VirtualModuleBackend() {
  // This class's own stop: a derived one is gone already.
  VirtualModuleBackend::StopWatching();
}

bool VirtualModuleBackend::SocketPresent() const {
  struct stat status {};
  return stat(m_socket.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

std::vector<std::string> VirtualModuleBackend::PresentPaths() {
  if (m_socket.empty() || !SocketPresent()) {
    return {};
  }
  return {m_socket.string()};
}

OpenResult VirtualModuleBackend::Open(const std::string& path) {
  return VirtualModuleHandle::Connect(path);
}

Status VirtualModuleBackend::StartWatching(ChangeCallback onChange) {
  StopWatching();
  if (m_socket.empty()) {
    return Success();
  }
  m_onChange = std::move(onChange);
  return m_watcher.Start([this](int stopFd) { WatchLoop(stopFd); }, "the virtual module's watcher");
}

void VirtualModuleBackend::StopWatching() {
  m_watcher.Stop();
  m_onChange = nullptr;
}

void VirtualModuleBackend::WatchLoop(int stopFd) {
  const int notify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  const std::string name = m_socket.filename().string();
  int watch = -1;
  // What the last report told. Starting from "absent", a socket that is
  // already there once the watch is in place is reported: it may have been
  // made after the owner's first listing, before any event could show it.
  bool present = false;
  for (;;) {
    if (watch < 0 && notify >= 0) {
      // The folder may appear later (a runtime folder made by the module).
      watch = inotify_add_watch(notify, m_socket.parent_path().c_str(),
                                IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM);
    }
    if (const bool now = SocketPresent(); now != present) {
      present = now;
      m_onChange(false);
    }
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {notify, POLLIN, 0}};
    const nfds_t count = watch >= 0 ? 2 : 1;
    const int timeout = watch >= 0 ? -1 : static_cast<int>(kPollPeriod.count());
    const int ready = poll(fds, count, timeout);
    if (ready < 0 && errno != EINTR) {
      break;
    }
    if ((fds[0].revents & POLLIN) != 0) {
      break;
    }
    bool ours = false;
    if (count == 2 && (fds[1].revents & POLLIN) != 0) {
      alignas(inotify_event) char events[4096];
      ssize_t length;
      while ((length = read(notify, events, sizeof events)) > 0) {
        for (ssize_t at = 0; at < length;) {
          const auto* event = reinterpret_cast<const inotify_event*>(events + at);
          if ((event->mask & IN_IGNORED) != 0) {
            watch = -1;  // the folder itself went away
          }
          if (event->len > 0 && name == event->name) {
            ours = true;
          }
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
    }
    const bool now = SocketPresent();
    if (ours || now != present) {
      present = now;
      m_onChange(false);
    }
  }
  if (notify >= 0) {
    close(notify);
  }
}

}  // namespace hid
