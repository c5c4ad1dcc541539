#pragma once
// The HID controller the display's device component relies on: it lists the
// present HID devices of its backends, tells its owner about devices coming
// and going on the thread that created it, hands out devices by a match
// function, and runs a reading thread for each claimed device.
//
// Change notifications (`OnDeviceChange`) run on the creating thread:
//  - at once when the handler is installed, when the enumeration then finds a
//    device that is not yet in the list (at first every present device);
//  - once shortly after construction, when the creating thread first handles
//    its window messages (a forced call, whatever the enumeration finds);
//  - after every change a backend reports, when the enumeration finds devices
//    added or removed.
// Enumeration opens every new device to identify it; once the change handler
// has returned, the handles of the devices it did not claim are closed again.
// With Notifications::ThreadMessages the backends' reports travel as
// WM_DEVICECHANGE messages to a hidden message-only window of the creating
// thread. With Notifications::Immediate (the simulation's scripted runs) a
// backend's report raised on the creating thread is handled at once, reports
// from other threads (hot-plug watchers) are ignored, and no first
// notification is posted.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Expected.h"
#include "platform/Types.h"
#include "platform/hid/Backend.h"
#include "platform/hid/Device.h"

namespace hid {

class Controller;

enum class Notifications { ThreadMessages, Immediate };

struct ControllerConfig {
  // In merge order: devices of an earlier backend come first in the list.
  std::vector<std::shared_ptr<Backend>> backends;
  Notifications notifications = Notifications::ThreadMessages;
};

// The kernel's IO-Warrior driver, then the virtual display module; change
// notifications through the creating thread's messages.
ControllerConfig DefaultControllerConfig();

using DeviceChangeEvent = std::function<void(Controller& sender)>;
using DeviceMatch = std::function<bool(const Device& device)>;

class Controller {
 public:
  // A controller that notifies and watches its backends. Fails when its
  // hidden window or a backend's watcher cannot be made.
  static Expected<std::unique_ptr<Controller>> Create(ControllerConfig config);
  // Releases every device it still holds (stopping their reading threads)
  // and stops change notification.
  ~Controller();
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  // Installs the change handler and enumerates at once (see above).
  void SetOnDeviceChange(DeviceChangeEvent handler);

  // Installs the data handler; claimed devices begin reading now.
  void SetOnDeviceData(DeviceDataEvent handler);

  // Walks the present, unclaimed devices in list order and calls `match` on
  // each; the first that matches is claimed, begins reading when a data
  // handler is installed, and is stored in `slot`. A device that does not
  // match has its handles closed. Returns whether a device was found.
  bool CheckOutByMatch(Device*& slot, const DeviceMatch& match);

  // Stops the device's reading thread and waits for it, closes its handles,
  // and drops it from the list when it is no longer plugged in (otherwise it
  // can be claimed again). Clears `slot`.
  void CheckIn(Device*& slot);

  // A device-change notification: enumerates and calls the change handler
  // when devices were added or removed, or always when `forced`.
  void DeviceChange(bool forced);

  // The devices in the list, plugged in or claimed.
  std::size_t Count() const;

 private:
  struct Notifier;

  explicit Controller(ControllerConfig config);
  Status Start();

  // Enumerates every backend; true when devices were added or removed.
  bool Enumerate();
  // Closes the handles of every device that is not claimed, once the change
  // handler had its chance to claim the new ones.
  void CloseUnclaimed();
  DeviceDataEvent DataHandler() const;
  Status StartReading(Device& device);

  ControllerConfig m_config;
  std::vector<std::unique_ptr<Device>> m_devices;
  DeviceChangeEvent m_onDeviceChange;
  mutable std::mutex m_dataMutex;
  DeviceDataEvent m_onDeviceData;
  std::unique_ptr<Notifier> m_notifier;
};

}  // namespace hid
