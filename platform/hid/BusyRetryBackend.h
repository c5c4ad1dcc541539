#pragma once
// Devices that another program holds. The IO-Warrior driver and the virtual
// display module both serve one open at a time and answer every other with
// "busy". This backend wraps either of them with the one retry policy of the
// HID layer: a busy device is present but not yet openable, stays out of the
// controller's list and is tried again every 250 ms; once it opens, the
// handle is kept for the controller's next Open and a change is reported, so
// that a program taking the display over from another one sees it as soon
// as it is free.

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/hid/Backend.h"

namespace hid {

class BusyRetryBackend : public Backend {
 public:
  static constexpr std::chrono::milliseconds kBusyRetryPeriod{250};

  explicit BusyRetryBackend(std::shared_ptr<Backend> inner);
  ~BusyRetryBackend() override;

  std::vector<std::string> PresentPaths() override;
  OpenResult Open(const std::string& path) override;
  Status StartWatching(ChangeCallback onChange) override;
  void StopWatching() override;

  // Tries every busy device once; true when one of them opened (its handle
  // is kept for the next Open). The retrying thread calls it every 250 ms.
  bool RetryBusyDevices();
  // Whether a device is waiting to become free.
  bool HasBusyDevices() const;

 private:
  void RetryLoop();

  const std::shared_ptr<Backend> m_inner;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::set<std::string> m_busy;
  std::map<std::string, OpenResult> m_freed;
  bool m_stopping = false;

  ChangeCallback m_onChange;
  std::thread m_retrier;
};

}  // namespace hid
