#include "platform/hid/IowarriorBackend.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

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
    : m_nodes(std::move(nodes)), m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (m_wakeFd < 0) {
    throw std::system_error(errno, std::generic_category(), "eventfd for IO-Warrior busy nodes");
  }
}

IowarriorBackend::~IowarriorBackend() {
  // This class's own stop: a derived one is gone already.
  IowarriorBackend::StopWatching();
  close(m_wakeFd);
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
    if (m_busy.insert(path).second) {
      // The watcher may be waiting without a period: it must start retrying.
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t ignored = write(m_wakeFd, &one, sizeof one);
    }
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
  using Clock = std::chrono::steady_clock;
  UdevMonitor monitor;
  // Nodes present once the monitor listens are reported: they may have come
  // after the owner's first listing, before any event could show them.
  std::vector<std::string> listed = m_nodes->List();
  if (!listed.empty()) {
    m_onChange(false);
  }
  Clock::time_point nextRetry = Clock::now() + kBusyRetryPeriod;
  for (;;) {
    // Without a monitor its entry has a negative descriptor, which poll skips.
    pollfd fds[3] = {{stopFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}, {monitor.Fd(), POLLIN, 0}};
    int timeout = -1;
    if (monitor.Fd() < 0) {
      timeout = static_cast<int>(kRescanPeriod.count());
    }
    if (HasBusyNodes()) {
      // Busy nodes are retried on their own period, whatever else wakes us.
      const auto untilRetry =
          std::chrono::ceil<std::chrono::milliseconds>(nextRetry - Clock::now()).count();
      timeout = static_cast<int>(std::clamp<long long>(untilRetry, 0, kBusyRetryPeriod.count()));
    }
    const int ready = poll(fds, 3, timeout);
    if (ready < 0 && errno != EINTR) {
      return;
    }
    if ((fds[0].revents & POLLIN) != 0) {
      return;
    }
    if ((fds[1].revents & POLLIN) != 0) {
      // A node became busy: the next wait has the retry period.
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t ignored = read(m_wakeFd, &count, sizeof count);
    }
    bool changed = false;
    if ((fds[2].revents & POLLIN) != 0) {
      monitor.Drain();
      changed = true;
    }
    if (ready == 0 && monitor.Fd() < 0) {
      std::vector<std::string> now = m_nodes->List();
      changed = changed || now != listed;
      listed = std::move(now);
    }
    if (Clock::now() >= nextRetry) {
      changed = RetryBusyNodes() || changed;
      nextRetry = Clock::now() + kBusyRetryPeriod;
    }
    if (changed) {
      m_onChange(false);
    }
  }
}

}  // namespace hid
