#pragma once
// An in-process stand-in for HID hardware, for tests and the replay tool:
// devices are added and removed by calls, input reports are delivered by
// calls, and every output report written to any of its devices is recorded in
// one log (and handed to an optional sink) in the order it was written.

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hid/Backend.h"

namespace hid {

class SimulatedBackend : public Backend {
 public:
  struct Report {
    std::string path;
    std::vector<BYTE> bytes;
  };
  using ReportSink = std::function<void(const std::string& path, std::span<const BYTE> bytes)>;

  SimulatedBackend();
  ~SimulatedBackend() override;

  // A device becomes present; returns its path ("sim:N"), or "" when its
  // input queue cannot be made. Raises a change.
  std::string AddDevice(WORD vendorId, WORD productId, WORD inputReportByteLength);

  // The device is unplugged: its open handles find it gone. Raises a change.
  // Returns false when no such device is present.
  bool RemoveDevice(const std::string& path);

  // A change notification with nothing changed, which the controller answers
  // with a call of its change handler (as its own first notification does).
  void RaiseDeviceChange();

  // Queues one input report for the device's readers. False when absent.
  bool DeliverInput(const std::string& path, std::vector<BYTE> report);

  // Waits until the device's reading thread has handled every delivered
  // report and waits for the next one. False on timeout.
  bool WaitInputHandled(const std::string& path, std::chrono::milliseconds timeout);

  // Paths and identities of the present devices, in the order they came.
  std::vector<std::string> Present() const;
  DeviceInfo Info(const std::string& path) const;

  // How many handles on the device are open now.
  int OpenHandles(const std::string& path) const;

  // Makes every later write to the device fail (true) or succeed again.
  void SetWritesFail(const std::string& path, bool fail);

  std::vector<Report> Reports() const;
  void ClearReports();
  // Called on the writing thread for every report written, after recording.
  void SetReportSink(ReportSink sink);
  // Keep no log (benchmarks); the sink still sees every report.
  void SetRecording(bool on);

  // Backend
  std::vector<std::string> PresentPaths() override;
  OpenResult Open(const std::string& path) override;
  Status StartWatching(ChangeCallback onChange) override;
  void StopWatching() override;

  struct SimDevice;

 private:
  void Raise(bool forced);

  mutable std::mutex m_mutex;
  std::map<std::string, std::shared_ptr<SimDevice>> m_devices;
  std::vector<std::string> m_order;
  int m_nextId = 1;
  std::mutex m_callbackMutex;
  ChangeCallback m_onChange;
  std::shared_ptr<struct SimLog> m_log;
};

}  // namespace hid
