/*
 * Turns output reports into module state: Feed pads or cuts each report to eight bytes and
 * dispatches on its id. IIC writes reach SetPort through IicWrite. The stored port value then
 * gates later LCD writes by its reset line and chip selects, and it drives the LEDs. LCD writes go
 * byte by byte to each selected Ks0108 half, and the glass is read by splitting x between the
 * halves.
 */
#include "devices/lcdmodule/LcdModule.h"

#include <algorithm>

namespace lcdmodule {
namespace {

constexpr std::uint8_t kLedMasks[kLedCount] = {0x01, 0x02, 0x04, 0x08, 0x80};
constexpr std::uint8_t kLeftSelect = 0x10;
constexpr std::uint8_t kRightSelect = 0x20;
constexpr std::uint8_t kResetLine = 0x40;
constexpr int kMaxWriteBytes = 6;

}  // namespace

ReportResult LcdModule::Feed(std::span<const std::uint8_t> bytes) {
  Report report{};
  // Bytes the span does not supply stay 0 from the value-initialised report.
  std::copy_n(bytes.begin(), std::min(bytes.size(), kReportLength), report.begin());
  const bool on = (report[1] & 0x01) != 0;

  switch (report[0]) {
    case kIicModeReport:
      m_iicMode = on;
      // Switching the mode ends whatever transfer was open on the bus.
      m_iicOpen = false;
      return ReportResult::kTaken;
    case kLcdModeReport:
      m_lcdMode = on;
      return ReportResult::kTaken;
    case kRc5ModeReport:
      m_rc5Mode = on;
      return ReportResult::kTaken;
    case kIicWriteReport: {
      if (!m_iicMode) {
        return ReportResult::kModeOff;
      }
      // With a start, byte 2 is the address and only count - 1 values follow: f = 0xC2 gives count
      // 2, the address at byte 2 and one value at byte 3.
      const int count = report[1] & 0x07;
      if (count < 1 || count > kMaxWriteBytes) {
        return ReportResult::kMalformed;
      }
      if ((report[1] & 0x80) != 0) {
        // Opened before IicWrite, so the values in this same report already reach the expander.
        m_iicOpen = true;
        m_iicToExpander = report[2] == kExpanderWriteAddress;
        IicWrite(std::span(report).subspan(3, count - 1));
      } else {
        IicWrite(std::span(report).subspan(2, count));
      }
      // The stop is handled after the bytes, so one report can carry start, values and stop.
      if ((report[1] & 0x40) != 0) {
        m_iicOpen = false;
      }
      return ReportResult::kTaken;
    }
    case kLcdWriteReport:
      return LcdWrite(report);
    default:
      return ReportResult::kUnknown;
  }
}

void LcdModule::IicWrite(std::span<const std::uint8_t> bus) {
  // Bytes on a bus with no open transfer, or to another address, find no
  // listener.
  if (!m_iicOpen || !m_iicToExpander) {
    return;
  }
  for (std::uint8_t value : bus) {
    SetPort(value);
  }
}

void LcdModule::SetPort(std::uint8_t value) {
  m_port = value;
  // Applied on every write with bit 6 clear, so the halves stay reset for as long as the line is
  // held low.
  if ((m_port & kResetLine) == 0) {
    for (Ks0108& half : m_halves) {
      half.Reset();
    }
  }
}

ReportResult LcdModule::LcdWrite(const Report& report) {
  if (!m_lcdMode) {
    return ReportResult::kModeOff;
  }
  const int count = report[1] & 0x3F;
  // Checked before the reset line, so a bad count reports kMalformed even while the halves are in
  // reset.
  if (count < 1 || count > kMaxWriteBytes) {
    return ReportResult::kMalformed;
  }
  // Halves held in reset, or not selected, let the bytes pass unseen.
  if ((m_port & kResetLine) == 0) {
    return ReportResult::kTaken;
  }
  const bool data = (report[1] & 0x80) != 0;
  // With both selects set, the left half gets the bytes first, then the right half gets the same
  // ones.
  for (Half which : {Half::kLeft, Half::kRight}) {
    if (!Selected(which)) {
      continue;
    }
    Ks0108& half = m_halves[static_cast<int>(which)];
    for (int i = 0; i < count; ++i) {
      const std::uint8_t byte = report[2 + i];
      if (data) {
        half.Data(byte);
      } else {
        half.Command(byte);
      }
    }
  }
  return ReportResult::kTaken;
}

bool LcdModule::LedLit(int n) const {
  return n >= 1 && n <= kLedCount && (m_port & kLedMasks[n - 1]) == 0;
}

std::array<bool, kLedCount> LcdModule::Leds() const {
  std::array<bool, kLedCount> leds{};
  for (int n = 1; n <= kLedCount; ++n) {
    leds[n - 1] = LedLit(n);
  }
  return leds;
}

bool LcdModule::Selected(Half half) const {
  return (m_port & (half == Half::kLeft ? kLeftSelect : kRightSelect)) != 0;
}

bool LcdModule::Lit(int x, int y) const {
  if (x < 0 || x >= kGlassWidth) {
    return false;
  }
  const Half which = x < kHalfColumns ? Half::kLeft : Half::kRight;
  // x = 70 reads the right half's column 6.
  return half(which).Lit(x % kHalfColumns, y);
}

Glass LcdModule::VisibleGlass() const {
  Glass glass;
  for (int y = 0; y < kGlassHeight; ++y) {
    for (int x = 0; x < kGlassWidth; ++x) {
      if (Lit(x, y)) {
        glass.Set(x, y, true);
      }
    }
  }
  return glass;
}

}  // namespace lcdmodule
