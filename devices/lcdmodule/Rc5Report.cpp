/*
 * Command bits 0..5 fill byte 1; address, toggle and inverted command bit 6 fill byte 2. Address
 * 30 and command 53 give 0x35, 0x5E.
 */
#include "devices/lcdmodule/internal/Rc5Report.h"

namespace lcdmodule {

Report BuildRc5Report(const Rc5Code& code) {
  Report report{};
  report[0] = kRc5InputReport;
  report[1] = code.command & 0x3F;
  report[2] = static_cast<std::uint8_t>((code.address & 0x1F) | (code.toggle ? 0x20 : 0x00) |
                                        ((code.command & 0x40) == 0 ? 0x40 : 0x00));
  return report;
}

}  // namespace lcdmodule
