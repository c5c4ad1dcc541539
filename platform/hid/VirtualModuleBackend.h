#pragma once
// The virtual display module (varnex-lcd) as a HID device: present while its
// socket exists, one device per socket. Plugging and unplugging the module
// creates and removes the socket; an inotify watch on the socket's folder
// turns that into change reports. The module serves one connection at a
// time: while another program holds it, Open answers Busy (BusyRetryBackend
// retries it).

#include <filesystem>

#include "platform/hid/Backend.h"
#include "platform/hid/StoppableThread.h"

namespace hid {

class VirtualModuleBackend : public Backend {
 public:
  // Without an inotify watch (the folder is missing) the socket is looked
  // for at this period.
  static constexpr std::chrono::milliseconds kPollPeriod{500};

  explicit VirtualModuleBackend(std::filesystem::path socket);
  // The module's usual socket (see VirtualModuleProtocol.h).
  VirtualModuleBackend();
  ~VirtualModuleBackend() override;

  std::vector<std::string> PresentPaths() override;
  OpenResult Open(const std::string& path) override;
  Status StartWatching(ChangeCallback onChange) override;
  void StopWatching() override;

 private:
  void WatchLoop(int stopFd);
  bool SocketPresent() const;

  const std::filesystem::path m_socket;
  ChangeCallback m_onChange;
  StoppableThread m_watcher;
};

}  // namespace hid
