#pragma once
// One HID device known to a controller: its identity, whether it is still
// plugged in, its synchronous report writes and, while it is claimed with a
// data handler installed, its reading thread. Device objects belong to their
// controller; users hold plain pointers between claiming and releasing.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Types.h"
#include "platform/hid/Backend.h"
#include "platform/hid/StoppableThread.h"

namespace hid {

class Device;

// The data handler: `ReportID` is the first byte of an input report, `Data`
// the bytes after it and `Size` their count. `Data` always holds at least
// max(InputReportByteLength, 8) - 1 readable bytes, zero past `Size`.
using DeviceDataEvent =
    std::function<void(Device& HidDev, BYTE ReportID, const BYTE* Data, WORD Size)>;

// The wait of the reading thread between checks for a stop request.
inline constexpr std::chrono::milliseconds kDevThreadSleepTime{100};

class Device {
 public:
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  WORD VendorID() const { return m_info.vendorId; }
  WORD ProductID() const { return m_info.productId; }
  WORD InputReportByteLength() const { return m_info.inputReportByteLength; }
  const DeviceInfo& Info() const { return m_info; }
  const std::string& Path() const { return m_path; }

  // False once an enumeration no longer finds the device.
  bool IsPluggedIn() const { return m_pluggedIn.load(); }

  // Writes `length` bytes synchronously as one output report, reopening the
  // device when its handles were closed while it is still plugged in.
  // `written` (may be null) receives the byte count taken.
  bool WriteFile(const void* buffer, DWORD length, DWORD* written);

 private:
  friend class Controller;
  using DataSource = std::function<DeviceDataEvent()>;

  Device(Backend& backend, std::string path, DeviceInfo info, std::unique_ptr<DeviceHandle> handle);

  bool HasHandle() const;
  bool HandleConnected() const;
  // Opens the handles again after they were closed; false when that fails.
  bool Reopen();
  void CloseHandles();
  void MarkUnplugged();
  // Starts the reading thread, which takes the data handler from `source`
  // for every report and calls `onGone` once when it finds the device gone.
  Status StartReading(DataSource source, std::function<void()> onGone);
  // Tells the reading thread to stop and waits for it to end.
  void StopReading();
  void ReadLoop(const DataSource& source, const std::function<void()>& onGone, int stopFd);

  Backend& m_backend;
  const std::string m_path;
  const DeviceInfo m_info;
  std::atomic<bool> m_pluggedIn{true};
  bool m_claimed = false;  // the controller's thread only

  mutable std::mutex m_handleMutex;
  std::shared_ptr<DeviceHandle> m_handle;

  StoppableThread m_reader;
};

}  // namespace hid
