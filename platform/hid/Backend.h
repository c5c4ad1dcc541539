#pragma once
// The seam between the HID controller and the places display devices come
// from: the kernel's IO-Warrior driver, the virtual display module and the
// in-process simulation. A backend lists the device paths it sees, opens one
// path into a handle with the device's identity, and tells the controller
// (from any thread) when its set of devices may have changed.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Expected.h"
#include "platform/Types.h"

namespace hid {

// What the controller and its users know of a device: its attributes and the
// one capability the device component looks at.
struct DeviceInfo {
  WORD vendorId = 0;
  WORD productId = 0;
  WORD inputReportByteLength = 0;
};

enum class ReadStatus {
  Data,     // one input report arrived; `count` bytes were stored
  Timeout,  // the period passed without input
  Stopped,  // the stop descriptor became readable
  Gone,     // the device is gone; no further input will come
};

struct ReadResult {
  ReadStatus status = ReadStatus::Timeout;
  std::size_t count = 0;
};

// One open handle on a device. Write and Read may run at the same time on two
// threads (the writer and the reading thread); Connected from any thread.
class DeviceHandle {
 public:
  virtual ~DeviceHandle() = default;

  // Writes one output report synchronously. `written` receives the number of
  // bytes the device took (0 on failure).
  virtual bool Write(std::span<const BYTE> report, DWORD& written) = 0;

  // Waits up to `period` for one input report of at most buffer.size() bytes,
  // returning early with Stopped when `stopFd` becomes readable.
  virtual ReadResult Read(std::span<BYTE> buffer, int stopFd, std::chrono::milliseconds period) = 0;

  // False once the handle has found its device gone.
  virtual bool Connected() const = 0;
};

enum class OpenStatus {
  Opened,  // `handle` and `info` are valid
  Busy,    // present, but held by another program; the backend retries it
  Failed,  // cannot be opened or identified; left out without a message
};

struct OpenResult {
  OpenStatus status = OpenStatus::Failed;
  DeviceInfo info;
  std::unique_ptr<DeviceHandle> handle;
};

class Backend {
 public:
  // `forced` asks the controller to call its change handler even when its
  // enumeration finds nothing added or removed.
  using ChangeCallback = std::function<void(bool forced)>;

  virtual ~Backend() = default;

  // The paths of the devices present now, in a stable order.
  virtual std::vector<std::string> PresentPaths() = 0;

  // Opens the device at `path` for reading and writing and identifies it.
  virtual OpenResult Open(const std::string& path) = 0;

  // Starts reporting possible changes of the device set through `onChange`,
  // which may be called from any thread until StopWatching returns. Fails
  // when the watching cannot be set up (its thread or descriptors).
  virtual Status StartWatching(ChangeCallback onChange) = 0;
  virtual void StopWatching() = 0;
};

}  // namespace hid
