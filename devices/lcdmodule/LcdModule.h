#pragma once
// The decoding core of the virtual display module: what the IO-Warrior chip,
// the port expander and the two display halves make of the 8-byte output
// reports the suite writes. The module program feeds it every report it
// receives; tests use it as the oracle of what the glass and the LEDs show.
//
// Output reports (byte 0 the report id, bytes 1..7 data):
//   01 m           IIC mode: bit 0 of m switches it on or off.
//   02 f b0 .. b5  IIC write: f bit 7 start condition, bit 6 stop condition,
//                  bits 0..2 the count (1..6) of bus bytes b. After a start
//                  the first bus byte is the address; 0x70 addresses the port
//                  expander for writing and each further byte becomes its
//                  output value. Without a start the bytes continue the open
//                  transfer.
//   04 m           LCD mode: bit 0 of m switches it on or off.
//   05 f b0 .. b5  LCD write: f bit 7 set for display data, clear for
//                  controller commands; bits 0..5 the count (1..6) of bytes b.
//                  Commands and data go to every half whose chip select is set.
//   0C m           RC5 mode: bit 0 of m switches it on or off.
// An IIC or LCD write while its mode is off is ignored, as is a write with a
// count outside 1..6 and a report with any other id.
//
// Port expander bits: 0..3 LED 1..4 and 7 LED 5, each lit when 0; 4 chip
// select of the left half, 5 of the right half (1 = selected; both set writes
// both halves alike); 6 the display's reset line (0 holds both halves in reset:
// display off, start line 0, writes ignored). At power-on the expander outputs
// are all 1.

#include <array>
#include <cstdint>
#include <span>

#include "devices/lcdmodule/Glass.h"
#include "devices/lcdmodule/Ks0108.h"

namespace lcdmodule {

inline constexpr std::size_t kReportLength = 8;
using Report = std::array<std::uint8_t, kReportLength>;

inline constexpr std::uint8_t kIicModeReport = 0x01;
inline constexpr std::uint8_t kIicWriteReport = 0x02;
inline constexpr std::uint8_t kLcdModeReport = 0x04;
inline constexpr std::uint8_t kLcdWriteReport = 0x05;
inline constexpr std::uint8_t kRc5ModeReport = 0x0C;
inline constexpr std::uint8_t kExpanderWriteAddress = 0x70;
inline constexpr int kLedCount = 5;

enum class Half { kLeft = 0, kRight = 1 };

// What became of one output report.
enum class ReportResult {
  kTaken,      // decoded and carried out
  kModeOff,    // an IIC or LCD write while that mode is off
  kMalformed,  // a write whose count is outside 1..6
  kUnknown,    // a report id the module does not serve
};

class LcdModule {
 public:
  // The state after power-on: every mode off, expander outputs 0xFF, both
  // halves powered on (see Ks0108).
  LcdModule() = default;

  // Decodes one output report. Bytes past the eighth are ignored; missing
  // bytes read as 0.
  ReportResult Feed(std::span<const std::uint8_t> report);

  // Power lost and back (the module unplugged and plugged in again).
  void PowerOn() { *this = LcdModule(); }

  bool InIicMode() const { return m_iicMode; }
  bool InLcdMode() const { return m_lcdMode; }
  bool InRc5Mode() const { return m_rc5Mode; }
  std::uint8_t PortValue() const { return m_port; }

  // LED n (1..5) is lit; any other n is dark.
  bool LedLit(int n) const;
  std::array<bool, kLedCount> Leds() const;
  bool Selected(Half half) const;

  const Ks0108& half(Half which) const { return m_halves[static_cast<int>(which)]; }

  // What the glass shows now, in device orientation: columns 0..63 are the
  // left half, 64..127 the right one; a half whose display is off is dark.
  Glass VisibleGlass() const;
  bool Lit(int x, int y) const;

 private:
  void IicWrite(std::span<const std::uint8_t> bus);
  void SetPort(std::uint8_t value);
  ReportResult LcdWrite(const Report& report);

  bool m_iicMode = false;
  bool m_lcdMode = false;
  bool m_rc5Mode = false;
  std::uint8_t m_port = 0xFF;
  // The IIC transfer in progress: whether a start condition opened one, and
  // whether its address byte named the expander for writing.
  bool m_iicOpen = false;
  bool m_iicToExpander = false;
  std::array<Ks0108, 2> m_halves{};
};

}  // namespace lcdmodule
