#pragma once
// TPixtor, the device component: the only code that talks to the display
// module. It claims the module among the HID devices, keeps the picture the
// display is taken to show (the stored frame, in device orientation), sends
// only the column bytes a new picture changes, keeps the port expander's
// value (five LEDs and the chip selects of the two halves) and decodes the
// module's RC5 input reports into OnIrCommand calls.
//
// Threads: construction, destruction and the HID controller's change
// notifications run on the creating thread; pictures and the other property
// writes may come from any thread. One mutex serialises everything that
// touches the device slot, the port value, the stored frame and the report
// buffer. OnIrCommand runs on the held device's reading thread and must not
// be slow; it may call back into the component.

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Expected.h"
#include "platform/Types.h"
#include "platform/hid/Controller.h"
#include "server/Picture.h"

namespace orvane {

// Receives one remote-control code: the RC5 address, the RC5 command
// (0..127) and the toggle bit.
using TIREvent = std::function<void(BYTE RemoteType, BYTE RemoteKey, bool Toggle)>;

class TPixtor {
 public:
  static constexpr int kFrameWidth = 128;
  static constexpr int kFrameHeight = 64;

  // Creates the HID controller from `config`, claims the display when one is
  // present, and clears it. Fails when the controller cannot be made (its
  // window, watcher threads or their descriptors).
  static Expected<std::unique_ptr<TPixtor>> Create(
      hid::ControllerConfig config = hid::DefaultControllerConfig());
  // Clears the display, darkens the LEDs, switches the modes off and
  // releases the device.
  ~TPixtor();
  TPixtor(const TPixtor&) = delete;
  TPixtor& operator=(const TPixtor&) = delete;

  // The stored frame, 128 × 64 in device orientation.
  Picture Bitmap() const;
  // Sends a picture of any size (turned first when Rotate180 is on); it
  // becomes the stored frame, stretched to 128 × 64 when needed.
  void SetBitmap(const Picture& picture);

  bool Rotate180() const;
  // Turns the stored frame at once when the value changes.
  void SetRotate180(bool rotate);

  bool Led1() const { return Led(0); }
  bool Led2() const { return Led(1); }
  bool Led3() const { return Led(2); }
  bool Led4() const { return Led(3); }
  bool Led5() const { return Led(4); }
  void SetLed1(bool lit) { SetLed(0, lit); }
  void SetLed2(bool lit) { SetLed(1, lit); }
  void SetLed3(bool lit) { SetLed(2, lit); }
  void SetLed4(bool lit) { SetLed(3, lit); }
  void SetLed5(bool lit) { SetLed(4, lit); }

  std::string About() const;

  // false switches the IIC and LCD modes off; true does nothing (the modes
  // come back with the next change notification, which then sends the port
  // value and the whole stored frame, or a new component).
  void OnOff(bool on);

  TIREvent OnIrCommand() const;
  void SetOnIrCommand(TIREvent handler);

  // Returns a new picture of the same size turned by 180°.
  static Picture FlipPicture(const Picture& picture);

  // The device match: vendor 0x07C0 with product 0x1500, or product 0x1501
  // under any vendor; either with input reports of 8 bytes.
  static bool IsDisplayDevice(const hid::DeviceInfo& info);

  // The path of the held device, empty when none is held (tools and tests).
  std::string HeldDevicePath() const;

 private:
  explicit TPixtor(std::unique_ptr<hid::Controller> controller);
  using Report = std::array<BYTE, 8>;
  enum class FrameMode { Full, ChangedOnly };

  bool Led(int index) const;
  void SetLed(int index, bool lit);

  // Callers hold m_mutex.
  void WriteReport(const Report& report);
  void WritePort();
  void SelectHalf(int half);
  void SetPortBits(BYTE mask, bool lit);
  void SendFrame(const Picture& picture, FrameMode mode);
  void StoreFrame(Picture picture);

  void HandleDeviceChange();
  void HandleDeviceData(hid::Device& HidDev, BYTE ReportID, const BYTE* Data, WORD Size);

  mutable std::mutex m_mutex;
  const std::string m_about;
  std::array<bool, 5> m_led{};
  bool m_rotate180 = false;
  Picture m_frame;
  BYTE m_portValue = 0xCF;
  std::unique_ptr<hid::Controller> m_controller;
  hid::Device* m_device = nullptr;
  Report m_reportBuffer{};
  DWORD m_bytesWritten = 0;

  mutable std::mutex m_handlerMutex;
  TIREvent m_onIrCommand;

  // Set once construction has sent its first frame: a device claimed later
  // is brought up to the stored frame and the port value.
  bool m_constructed = false;
  // Set by OnOff(false) until the modes come on again: the display dropped
  // what was sent meanwhile, so the modes bring the frame and the port.
  bool m_switchedOff = false;
};

}  // namespace orvane
