#pragma once
// The input report the module's chip delivers for one caught RC5 code:
//   0C d0 d1 00 00 00 00 00
// d0 bits 0..5: command bits 0..5;
// d1 bits 0..4: the address (system number), bit 5: the toggle bit,
//    bit 6: the field bit, the inverse of command bit 6.

#include <cstdint>

#include "devices/lcdmodule/LcdModule.h"

namespace lcdmodule {

inline constexpr std::uint8_t kRc5InputReport = 0x0C;

struct Rc5Code {
  std::uint8_t address = 0;  // 0..31
  std::uint8_t command = 0;  // 0..127
  bool toggle = false;
};

// Bits beyond an RC5 code's width (address above 31, command above 127) are
// dropped.
Report BuildRc5Report(const Rc5Code& code);

}  // namespace lcdmodule
