#pragma once
// Display modules reached through the kernel's IO-Warrior driver. Hot-plug
// comes from a libudev monitor on the "usbmisc" subsystem (each event leads
// the controller to list the nodes again). A node that another program holds
// (EBUSY) is reported busy; BusyRetryBackend retries it. A node the user may
// not open (EACCES, EPERM) is reported once on standard error with the fix,
// since nothing else would tell why the display stays dark.

#include <chrono>
#include <memory>
#include <mutex>
#include <set>

#include "platform/hid/Backend.h"
#include "platform/hid/StoppableThread.h"
#include "platform/hid/internal/IowarriorNodes.h"

namespace hid {

// The udev rule that gives the logged-in user (and the group plugdev) the
// module's nodes.
inline constexpr char kUdevRuleName[] = "60-varnex-iowarrior.rules";

class IowarriorBackend : public Backend {
 public:
  // Without a udev monitor (no netlink in a container) the node folder is
  // listed at this period instead.
  static constexpr std::chrono::milliseconds kRescanPeriod{1000};

  explicit IowarriorBackend(std::unique_ptr<IowarriorNodes> nodes = KernelIowarriorNodes());
  ~IowarriorBackend() override;

  std::vector<std::string> PresentPaths() override;
  OpenResult Open(const std::string& path) override;
  Status StartWatching(ChangeCallback onChange) override;
  void StopWatching() override;

 private:
  void WatchLoop(int stopFd);
  void ReportDenied(const std::string& path, int error);

  std::unique_ptr<IowarriorNodes> m_nodes;
  std::mutex m_mutex;
  // Nodes whose refusal was reported; forgotten when the node goes away.
  std::set<std::string> m_denied;

  ChangeCallback m_onChange;
  StoppableThread m_watcher;
};

// What the user reads when the node at `path` refuses to open with `error`
// (EACCES or EPERM): the node, its owner and mode when they can be read, and
// the two ways to get access.
std::string DeniedNodeMessage(const std::string& path, int error);

}  // namespace hid
