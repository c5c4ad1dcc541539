/*
 * Opens display modules through the kernel IO-Warrior driver's nodes, using an IowarriorNodes
 * object to list and open them and turning its errno results into OpenResult values. A node
 * refused for lack of permission is explained on stderr once, and stays recorded in m_denied until
 * a listing no longer shows it. m_mutex guards m_denied, which PresentPaths and ReportDenied both
 * touch. StartWatching runs WatchLoop on a StoppableThread, which calls the change callback on
 * that thread either after udev events or, without udev, when a periodic listing differs.
 * StopWatching joins that thread before dropping the callback.
 */
#include "platform/hid/internal/IowarriorBackend.h"

#include <grp.h>
#include <libudev.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace hid {
namespace {

// The udev monitor for the driver's nodes; absent when udev cannot be
// reached.
class UdevMonitor {
 public:
  // Any failure here leaves m_fd at -1, which WatchLoop takes as "no monitor" and falls back to
  // listing at kRescanPeriod. Only events of the "usbmisc" subsystem pass the filter.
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
  // Only what the constructor managed to create is released; the monitor goes before the udev
  // context it was made from.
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
    // The loop ends once receive returns no device; each device is released unread, since the
    // callback only leads to a fresh listing.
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

// List runs before the lock is taken. Paths missing from this listing are then pruned from
// m_denied: with m_denied holding iowarrior0 and an empty listing, the entry is erased, so a later
// refusal prints the message again.
std::vector<std::string> IowarriorBackend::PresentPaths() {
  std::vector<std::string> paths = m_nodes->List();
  std::lock_guard lock(m_mutex);
  // A node that comes back (plugged in again) is reported again.
  std::erase_if(m_denied, [&paths](const std::string& path) {
    return std::find(paths.begin(), paths.end(), path) == paths.end();
  });
  return paths;
}

// EBUSY yields Busy without a handle. EACCES and EPERM are reported, then fall through to the
// empty result like any other error or a missing handle.
OpenResult IowarriorBackend::Open(const std::string& path) {
  IowarriorNodes::Opened opened = m_nodes->Open(path);
  if (opened.error == EBUSY) {
    return {OpenStatus::Busy, {}, nullptr};
  }
  if (opened.error == EACCES || opened.error == EPERM) {
    ReportDenied(path, opened.error);
  }
  if (opened.error != 0 || !opened.handle) {
    return {};
  }
  return {OpenStatus::Opened, opened.info, std::move(opened.handle)};
}

// The insert decides whether the message is new; a duplicate path returns without printing. The
// message is built and written after the lock is released, because building it stats the node and
// looks up names.
void IowarriorBackend::ReportDenied(const std::string& path, int error) {
  {
    std::lock_guard lock(m_mutex);
    if (!m_denied.insert(path).second) {
      return;
    }
  }
  std::fputs(DeniedNodeMessage(path, error).c_str(), stderr);
}

namespace {

// The names of a node's owner and group, their numbers when unknown.
std::string OwnerAndGroup(uid_t uid, gid_t gid) {
  // One buffer serves both lookups; this works because pw_name is copied into text before
  // getgrgid_r reuses the buffer. A failed lookup, including a buffer too small, keeps the numeric
  // id.
  std::vector<char> buffer(16384);
  std::string text = std::to_string(uid);
  passwd user{};
  passwd* foundUser = nullptr;
  if (getpwuid_r(uid, &user, buffer.data(), buffer.size(), &foundUser) == 0 &&
      foundUser != nullptr) {
    text = user.pw_name;
  }
  group team{};
  group* foundGroup = nullptr;
  if (getgrgid_r(gid, &team, buffer.data(), buffer.size(), &foundGroup) == 0 &&
      foundGroup != nullptr) {
    return text + ":" + team.gr_name;
  }
  return text + ":" + std::to_string(gid);
}

}  // namespace

// When stat fails, the text names only the path. The mode keeps the permission and special bits as
// four octal digits: st_mode 020660 (a character device, rw-rw----) prints as "0660", which fits
// mode[8] with its terminator.
std::string DeniedNodeMessage(const std::string& path, int error) {
  std::string node = path;
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    node += " (" + OwnerAndGroup(status.st_uid, status.st_gid) + ", mode " + mode + ")";
  }
  std::string text = "varnex: cannot open the display module " + node + ": " +
                     std::error_code(error, std::generic_category()).message() + ".\n";
  text += "  Install the suite's udev rule ";
  text += kUdevRuleName;
  text +=
      " (the package puts it in /lib/udev/rules.d; from a source tree:\n"
      "  ./dev install-udev) and plug the module in again. Without a seat manager, also\n"
      "  join the group plugdev (sudo usermod -aG plugdev $USER) and log in again.\n"
      "  ls -l /dev/usb/iowarrior* shows who may open the nodes.\n";
  return text;
}

Status IowarriorBackend::StartWatching(ChangeCallback onChange) {
  // Any earlier thread is stopped first, so an old loop never runs while m_onChange is replaced;
  // the callback is stored before the thread starts reading it.
  StopWatching();
  m_onChange = std::move(onChange);
  return m_watcher.Start([this](int stopFd) { WatchLoop(stopFd); }, "IO-Warrior hot-plug");
}

void IowarriorBackend::StopWatching() {
  // The join comes before the callback is cleared, so the loop never calls an empty callback.
  m_watcher.Stop();
  m_onChange = nullptr;
}

void IowarriorBackend::WatchLoop(int stopFd) {
  // The monitor lives for the whole loop and is released when the loop returns on a stop or on a
  // poll error.
  UdevMonitor monitor;
  // Nodes present once the monitor listens are reported: they may have come
  // after the owner's first listing, before any event could show them.
  std::vector<std::string> listed = m_nodes->List();
  if (!listed.empty()) {
    m_onChange(false);
  }
  for (;;) {
    // Without a monitor its entry has a negative descriptor, which poll skips.
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {monitor.Fd(), POLLIN, 0}};
    // With a monitor, poll waits without limit; without one, it wakes every kRescanPeriod (1000
    // ms) to list the folder.
    const int timeout = monitor.Fd() < 0 ? static_cast<int>(kRescanPeriod.count()) : -1;
    const int ready = poll(fds, 2, timeout);
    // EINTR leaves ready negative, so neither the stop check nor the timeout branch fires and the
    // loop polls again.
    if (ready < 0 && errno != EINTR) {
      return;
    }
    if ((fds[0].revents & POLLIN) != 0) {
      return;
    }
    bool changed = false;
    if ((fds[1].revents & POLLIN) != 0) {
      monitor.Drain();
      changed = true;
    }
    // Only a timeout without a monitor lists again; listed is updated only here. For example,
    // listed {iowarrior0} and now {iowarrior0, iowarrior1} differ, so a change is reported.
    if (ready == 0 && monitor.Fd() < 0) {
      std::vector<std::string> now = m_nodes->List();
      changed = now != listed;
      listed = std::move(now);
    }
    if (changed) {
      m_onChange(false);
    }
  }
}

}  // namespace hid
