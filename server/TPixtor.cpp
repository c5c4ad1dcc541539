#include "server/TPixtor.h"

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

constexpr char kAboutText[] = "TPixtor 1.0, display module driver of the Varnex suite";

constexpr WORD kCodeMercenaries = 0x07C0;
constexpr WORD kIoWarrior40 = 0x1500;
constexpr WORD kIoWarrior24 = 0x1501;
constexpr WORD kDisplayInputLength = 8;

constexpr BYTE kLedMasks[5] = {0x01, 0x02, 0x04, 0x08, 0x80};
constexpr BYTE kAllLeds = 0x8F;
constexpr BYTE kSelectMask = 0xCF;
constexpr BYTE kSelectLeft = 0x10;
constexpr BYTE kSelectRight = 0x20;

constexpr int kPages = 8;
constexpr int kHalfColumns = 64;
constexpr int kMaxRun = 6;

constexpr std::array<BYTE, 8> kRc5ModeOn = {0x0C, 0x01};
constexpr std::array<BYTE, 8> kLcdModeOn = {0x04, 0x01};
constexpr std::array<BYTE, 8> kLcdModeOff = {0x04, 0x00};
constexpr std::array<BYTE, 8> kDisplayOn = {0x05, 0x01, 0x3F};
constexpr std::array<BYTE, 8> kIicModeOn = {0x01, 0x01};
constexpr std::array<BYTE, 8> kIicModeOff = {0x01, 0x00};

// Start line 0, column `column` of the selected half, page `page`.
std::array<BYTE, 8> AddressReport(int column, int page) {
  return {0x05, 0x03, 0xC0, static_cast<BYTE>(0x40 + column), static_cast<BYTE>(0xB8 + page)};
}

// Nearest-neighbour scaling to the frame size; a picture without pixels
// leaves a white frame.
Picture StretchToFrame(const Picture& picture) {
  Picture frame(TPixtor::kFrameWidth, TPixtor::kFrameHeight, kWhite);
  if (picture.Width() == 0 || picture.Height() == 0) {
    return frame;
  }
  for (int y = 0; y < TPixtor::kFrameHeight; ++y) {
    const int sourceY =
        static_cast<int>(static_cast<long long>(y) * picture.Height() / TPixtor::kFrameHeight);
    for (int x = 0; x < TPixtor::kFrameWidth; ++x) {
      const int sourceX =
          static_cast<int>(static_cast<long long>(x) * picture.Width() / TPixtor::kFrameWidth);
      frame.SetPixel(x, y, picture.Pixel(sourceX, sourceY));
    }
  }
  return frame;
}

}  // namespace

Expected<std::unique_ptr<TPixtor>> TPixtor::Create(hid::ControllerConfig config) {
  // Step 2 (the one that can fail): the controller.
  auto controller = hid::Controller::Create(std::move(config));
  if (!controller) {
    return Expected<std::unique_ptr<TPixtor>>::Failure(controller.Error());
  }
  return std::unique_ptr<TPixtor>(new TPixtor(std::move(*controller)));
}

TPixtor::TPixtor(std::unique_ptr<hid::Controller> controller)
    : m_about(kAboutText), m_controller(std::move(controller)) {
  // Step 1: the fields' start values are their initialisers.
  // Step 2: the controller, made by Create.
  // Step 3: the change handler; the controller enumerates at once and may
  // claim the display, which then receives its start-up reports.
  m_controller->SetOnDeviceChange([this](hid::Controller&) { HandleDeviceChange(); });
  // Step 4: the data handler; a held device begins reading.
  m_controller->SetOnDeviceData(
      [this](hid::Device& HidDev, BYTE ReportID, const BYTE* Data, WORD Size) {
        HandleDeviceData(HidDev, ReportID, Data, Size);
      });
  std::lock_guard lock(m_mutex);
  // Step 5: the stored frame, all white.
  m_frame = Picture(kFrameWidth, kFrameHeight, kWhite);
  // Step 6: the whole display unlit.
  SendFrame(m_frame, FrameMode::Full);
  m_constructed = true;
}

TPixtor::~TPixtor() {
  hid::Device* device = nullptr;
  {
    std::lock_guard lock(m_mutex);
    if (m_device != nullptr) {
      m_frame.Fill(kWhite);
      SendFrame(m_frame, FrameMode::Full);
      SetPortBits(kAllLeds, false);
      WriteReport(kIicModeOff);
      WriteReport(kLcdModeOff);
      device = std::exchange(m_device, nullptr);
    }
  }
  // Released outside the lock: the reading thread may be inside OnIrCommand,
  // waiting for the lock, and the release waits for that thread.
  m_controller->CheckIn(device);
  m_controller.reset();
}

Picture TPixtor::Bitmap() const {
  std::lock_guard lock(m_mutex);
  return m_frame;
}

void TPixtor::SetBitmap(const Picture& picture) {
  std::lock_guard lock(m_mutex);
  if (m_rotate180) {
    Picture turned = FlipPicture(picture);
    SendFrame(turned, FrameMode::ChangedOnly);
    StoreFrame(std::move(turned));
  } else {
    SendFrame(picture, FrameMode::ChangedOnly);
    StoreFrame(picture);
  }
}

void TPixtor::StoreFrame(Picture picture) {
  if (picture.Width() == kFrameWidth && picture.Height() == kFrameHeight) {
    m_frame = std::move(picture);
  } else {
    m_frame = StretchToFrame(picture);
  }
}

bool TPixtor::Rotate180() const {
  std::lock_guard lock(m_mutex);
  return m_rotate180;
}

void TPixtor::SetRotate180(bool rotate) {
  std::lock_guard lock(m_mutex);
  if (rotate == m_rotate180) {
    return;
  }
  m_rotate180 = rotate;
  Picture turned = FlipPicture(m_frame);
  SendFrame(turned, FrameMode::ChangedOnly);
  m_frame = std::move(turned);
}

bool TPixtor::Led(int index) const {
  std::lock_guard lock(m_mutex);
  return m_led[index];
}

void TPixtor::SetLed(int index, bool lit) {
  std::lock_guard lock(m_mutex);
  m_led[index] = lit;
  SetPortBits(kLedMasks[index], lit);
}

std::string TPixtor::About() const {
  return m_about;
}

void TPixtor::OnOff(bool on) {
  if (on) {
    return;
  }
  std::lock_guard lock(m_mutex);
  WriteReport(kIicModeOff);
  WriteReport(kLcdModeOff);
  m_switchedOff = true;
}

TIREvent TPixtor::OnIrCommand() const {
  std::lock_guard lock(m_handlerMutex);
  return m_onIrCommand;
}

void TPixtor::SetOnIrCommand(TIREvent handler) {
  std::lock_guard lock(m_handlerMutex);
  m_onIrCommand = std::move(handler);
}

std::string TPixtor::HeldDevicePath() const {
  std::lock_guard lock(m_mutex);
  return m_device != nullptr ? m_device->Path() : std::string();
}

Picture TPixtor::FlipPicture(const Picture& picture) {
  // Row-major pixels turned by 180° are the same pixels in reverse order.
  Picture turned(picture.Width(), picture.Height());
  std::reverse_copy(picture.Pixels().begin(), picture.Pixels().end(),
                    turned.MutablePixels().begin());
  return turned;
}

bool TPixtor::IsDisplayDevice(const hid::DeviceInfo& info) {
  if (info.inputReportByteLength != kDisplayInputLength) {
    return false;
  }
  return (info.vendorId == kCodeMercenaries && info.productId == kIoWarrior40) ||
         info.productId == kIoWarrior24;
}

void TPixtor::WriteReport(const Report& report) {
  if (m_device == nullptr) {
    return;
  }
  m_reportBuffer = report;
  // A failed or short write goes unnoticed: the stored frame is kept as if
  // the display had taken everything.
  m_device->WriteFile(m_reportBuffer.data(), m_reportBuffer.size(), &m_bytesWritten);
}

void TPixtor::WritePort() {
  WriteReport({0x02, 0xC2, 0x70, m_portValue});
}

void TPixtor::SelectHalf(int half) {
  const BYTE value = (m_portValue & kSelectMask) | (half == 0 ? kSelectLeft : kSelectRight);
  if (value == m_portValue) {
    return;
  }
  m_portValue = value;
  WritePort();
}

void TPixtor::SetPortBits(BYTE mask, bool lit) {
  const BYTE value = lit ? (m_portValue & ~mask) : (m_portValue | mask);
  if (value == m_portValue) {
    return;
  }
  m_portValue = value;
  WritePort();
}

void TPixtor::SendFrame(const Picture& picture, FrameMode mode) {
  if (m_device == nullptr) {
    return;
  }
  const bool full = mode == FrameMode::Full;

  // Step 1: a flag for every column byte whose colours differ from the
  // stored frame's (colours, not lit states), or every flag in full mode.
  // The picture's column bytes (bit b set when row 8p + b is black) are
  // gathered in the same pass over its rows.
  bool changed[kPages][kFrameWidth] = {};
  BYTE columnBytes[kPages][kFrameWidth] = {};
  const bool frameSized = picture.Width() == kFrameWidth && picture.Height() == kFrameHeight;
  const Colour* pixels = frameSized ? picture.Pixels().data() : nullptr;
  const Colour* stored = m_frame.Pixels().data();
  for (int row = 0; row < kFrameHeight; ++row) {
    const int page = row / 8;
    const BYTE bit = static_cast<BYTE>(1u << (row % 8));
    for (int column = 0; column < kFrameWidth; ++column) {
      const std::size_t at = static_cast<std::size_t>(row) * kFrameWidth + column;
      const Colour colour = pixels != nullptr ? pixels[at] : picture.Pixel(column, row);
      changed[page][column] |= full || colour != stored[at];
      if (Picture::IsLit(colour)) {
        columnBytes[page][column] |= bit;
      }
    }
  }

  // Step 2: the half of the last run, carried over from page to page.
  int lastHalf = -1;

  // Step 3: runs of up to six changed bytes of one page and one half.
  for (int page = 0; page < kPages; ++page) {
    int nextColumn = 0;
    for (int column = 0; column < kFrameWidth; ++column) {
      if (column < nextColumn || !changed[page][column]) {
        continue;
      }
      // Step 3.1: a run starts at a changed byte and is at most six long.
      const int half = column / kHalfColumns;
      int count = kMaxRun;
      nextColumn = column + kMaxRun;
      // Step 3.2: the run ends at the half's edge or at an unchanged byte.
      Report data{0x05};
      for (int k = 0; k < kMaxRun; ++k) {
        const int current = column + k;
        if (current / kHalfColumns != half || !changed[page][current]) {
          count = k;
          nextColumn = current;
          break;
        }
        data[2 + k] = columnBytes[page][current];
      }
      // Step 3.3. In full mode the address report opens every half even
      // when the port already selects it, so that the first run lands at
      // column 0 of the page and not wherever the controller's address
      // stands.
      if (full) {
        if (half != lastHalf) {
          SelectHalf(half);
          WriteReport(AddressReport(0, page));
        }
      } else {
        if (half != lastHalf) {
          SelectHalf(half);
        }
        WriteReport(AddressReport(column - kHalfColumns * half, page));
      }
      // Step 3.4: the run's bytes.
      data[1] = static_cast<BYTE>(0x80 + count);
      WriteReport(data);
      // Step 3.5: the next run may find its half selected already.
      lastHalf = half;
    }
  }
}

void TPixtor::HandleDeviceChange() {
  // Step 1: an unplugged device is released. The release waits for its
  // reading thread, which may be waiting for the lock inside OnIrCommand, so
  // it happens outside the lock; the slot is empty meanwhile.
  hid::Device* gone = nullptr;
  {
    std::lock_guard lock(m_mutex);
    if (m_device != nullptr && !m_device->IsPluggedIn()) {
      gone = std::exchange(m_device, nullptr);
    }
  }
  m_controller->CheckIn(gone);

  std::lock_guard lock(m_mutex);
  // Step 2: with no device held, claim the first display.
  bool claimedNow = false;
  if (m_device == nullptr) {
    claimedNow = m_controller->CheckOutByMatch(
        m_device, [](const hid::Device& device) { return IsDisplayDevice(device.Info()); });
    if (claimedNow) {
      WriteReport(kRc5ModeOn);
    }
  }
  // Step 3: an IO-Warrior 24 gets its display modes on every call.
  const bool modesOn = m_device != nullptr && m_device->ProductID() == kIoWarrior24;
  if (modesOn) {
    WriteReport(kLcdModeOn);
    WriteReport(kDisplayOn);
    WriteReport(kIicModeOn);
  }
  // A display claimed after construction (plugged in again, attached late,
  // or given up by another program) holds no picture and an unknown port
  // value, and one switched off has dropped every picture and port write
  // since: bring it up to the LEDs and the stored frame.
  if ((claimedNow && m_constructed) || (modesOn && m_switchedOff)) {
    WritePort();
    SendFrame(m_frame, FrameMode::Full);
  }
  if (claimedNow || modesOn) {
    m_switchedOff = false;
  }
}

void TPixtor::HandleDeviceData(hid::Device& /*HidDev*/, BYTE ReportID, const BYTE* Data,
                               WORD /*Size*/) {
  if (ReportID != 0x0C) {
    return;
  }
  const TIREvent handler = OnIrCommand();
  if (!handler) {
    return;
  }
  const BYTE remoteType = Data[1] & 0x1F;
  // The field bit is the inverse of the command's bit 6.
  const BYTE command = Data[0] & 0x3F;
  const BYTE remoteKey = (Data[1] & 0x40) == 0 ? (command | 0x40) : command;
  const bool toggle = (Data[1] & 0x20) != 0;
  handler(remoteType, remoteKey, toggle);
}

}  // namespace orvane
