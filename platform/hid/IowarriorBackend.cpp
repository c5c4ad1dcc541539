#include "platform/hid/IowarriorBackend.h"

#include <libudev.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace hid {
namespace {

// The udev monitor for the driver's nodes; absent when udev cannot be
// reached.
class UdevMonitor {
 public:
  UdevMonitor() {
    m_udev = udev_new();
    if (m_udev == nullptr) {
      return;
    }
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (m_monitor == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usbmisc", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0) {
      return;
    }
    m_fd = udev_monitor_get_fd(m_monitor);
  }
  ~UdevMonitor() {
    if (m_monitor != nullptr) {
      udev_monitor_unref(m_monitor);
    }
    if (m_udev != nullptr) {
      udev_unref(m_udev);
    }
  }
  UdevMonitor(const UdevMonitor&) = delete;
  UdevMonitor& operator=(const UdevMonitor&) = delete;

  int Fd() const { return m_fd; }

  // Takes every waiting event; the controller lists the nodes anew anyway.
  void Drain() {
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
      udev_device_unref(device);
    }
  }

 private:
  udev* m_udev = nullptr;
  udev_monitor* m_monitor = nullptr;
  int m_fd = -1;
};

}  // namespace

IowarriorBackend::IowarriorBackend(std::unique_ptr<IowarriorNodes> nodes)
    : m_nodes(std::move(nodes)) {}

IowarriorBackend::~IowarriorBackend() {
  // This class's own stop: a derived one is gone already.
  IowarriorBackend::StopWatching();
}

std::vector<std::string> IowarriorBackend::PresentPaths() {
  std::vector<std::string> paths = m_nodes->List();
  std::lock_guard lock(m_mutex);
  // Nodes that went away are no longer waited for.
  std::erase_if(m_busy, [&paths](const std::string& path) {
    return std::find(paths.begin(), paths.end(), path) == paths.end();
  });
  std::erase_if(m_freed, [&paths](const auto& entry) {
    return std::find(paths.begin(), paths.end(), entry.first) == paths.end();
  });
  return paths;
}

OpenResult IowarriorBackend::Open(const std::string& path) {
  IowarriorNodes::Opened opened;
  {
    std::lock_guard lock(m_mutex);
    if (auto freed = m_freed.find(path); freed != m_freed.end()) {
      opened = std::move(freed->second);
      m_freed.erase(freed);
    }
  }
  if (!opened.handle) {
    opened = m_nodes->Open(path);
  }
  std::lock_guard lock(m_mutex);
  if (opened.error == EBUSY) {
    m_busy.insert(path);
    return {OpenStatus::Busy, {}, nullptr};
  }
  m_busy.erase(path);
  if (opened.error != 0 || !opened.handle) {
    return {};
  }
  return {OpenStatus::Opened, opened.info, std::move(opened.handle)};
}

bool IowarriorBackend::RetryBusyNodes() {
  std::set<std::string> busy;
  {
    std::lock_guard lock(m_mutex);
    busy = m_busy;
  }
  bool freed = false;
  for (const std::string& path : busy) {
    IowarriorNodes::Opened opened = m_nodes->Open(path);
    if (opened.error == EBUSY) {
      continue;
    }
    std::lock_guard lock(m_mutex);
    if (m_busy.erase(path) == 0) {
      continue;  // listed no more meanwhile
    }
    if (opened.error == 0 && opened.handle) {
      m_freed[path] = std::move(opened);
      freed = true;
    }
  }
  return freed;
}

bool IowarriorBackend::HasBusyNodes() const {
  std::lock_guard lock(m_mutex);
  return !m_busy.empty();
}

void IowarriorBackend::StartWatching(ChangeCallback onChange) {
  StopWatching();
  m_onChange = std::move(onChange);
  m_watcher.Start([this](int stopFd) { WatchLoop(stopFd); }, "IO-Warrior hot-plug");
}

void IowarriorBackend::StopWatching() {
  m_watcher.Stop();
  m_onChange = nullptr;
  // Handles kept for a controller that is going away would hold the nodes.
  std::lock_guard lock(m_mutex);
  m_freed.clear();
}

void IowarriorBackend::WatchLoop(int stopFd) {
  UdevMonitor monitor;
  std::vector<std::string> listed = m_nodes->List();
  for (;;) {
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {monitor.Fd(), POLLIN, 0}};
    const nfds_t count = monitor.Fd() >= 0 ? 2 : 1;
    int timeout = -1;
    if (HasBusyNodes()) {
      timeout = static_cast<int>(kBusyRetryPeriod.count());
    } else if (monitor.Fd() < 0) {
      timeout = static_cast<int>(kRescanPeriod.count());
    }
    const int ready = poll(fds, count, timeout);
    if (ready < 0 && errno != EINTR) {
      return;
    }
    if ((fds[0].revents & POLLIN) != 0) {
      return;
    }
    bool changed = false;
    if (count == 2 && (fds[1].revents & POLLIN) != 0) {
      monitor.Drain();
      changed = true;
    }
    if (ready == 0) {
      if (monitor.Fd() < 0) {
        std::vector<std::string> now = m_nodes->List();
        changed = changed || now != listed;
        listed = std::move(now);
      }
      changed = RetryBusyNodes() || changed;
    }
    if (changed) {
      m_onChange(false);
    }
  }
}

}  // namespace hid
