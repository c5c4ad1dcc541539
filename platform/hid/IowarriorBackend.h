#pragma once
// Display modules reached through the kernel's IO-Warrior driver. Hot-plug
// comes from a libudev monitor on the "usbmisc" subsystem (each event leads
// the controller to list the nodes again). A node that another program holds
// (EBUSY) is present but not yet openable: it stays out of the controller's
// list and is tried again every 250 ms; once it opens, the backend keeps the
// open handle for the controller and reports a change, so that a program
// taking the display over from another one sees it as soon as it is free.

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/hid/Backend.h"
#include "platform/hid/IowarriorNodes.h"
#include "platform/hid/StoppableThread.h"

namespace hid {

class IowarriorBackend : public Backend {
 public:
  static constexpr std::chrono::milliseconds kBusyRetryPeriod{250};
  // Without a udev monitor (no netlink in a container) the node folder is
  // listed at this period instead.
  static constexpr std::chrono::milliseconds kRescanPeriod{1000};

  explicit IowarriorBackend(std::unique_ptr<IowarriorNodes> nodes = KernelIowarriorNodes());
  ~IowarriorBackend() override;

  std::vector<std::string> PresentPaths() override;
  OpenResult Open(const std::string& path) override;
  void StartWatching(ChangeCallback onChange) override;
  void StopWatching() override;

  // Tries every busy node once; true when one of them opened (its handle is
  // kept for the next Open). The watching thread calls it every 250 ms.
  bool RetryBusyNodes();
  // Whether a node is waiting to become free.
  bool HasBusyNodes() const;

 private:
  void WatchLoop(int stopFd);

  std::unique_ptr<IowarriorNodes> m_nodes;
  mutable std::mutex m_mutex;
  std::set<std::string> m_busy;
  std::map<std::string, IowarriorNodes::Opened> m_freed;

  // Written when a node turns busy, so that the watcher starts its retries.
  int m_wakeFd = -1;

  ChangeCallback m_onChange;
  StoppableThread m_watcher;
};

}  // namespace hid
