// RC5 input reports as the module builds them, checked against the way the
// device component reads them back.

#include <gtest/gtest.h>

#include "devices/lcdmodule/internal/Rc5Report.h"

namespace lcdmodule {
namespace {

TEST(Rc5Report, KnownReports) {
  struct KnownCase {
    Rc5Code code;
    Report report;
  };
  const KnownCase cases[] = {
      {{30, 53, false}, {0x0C, 0x35, 0x5E, 0, 0, 0, 0, 0}},
      {{30, 117, true}, {0x0C, 0x35, 0x3E, 0, 0, 0, 0, 0}},
      {{0, 0, false}, {0x0C, 0x00, 0x40, 0, 0, 0, 0, 0}},
      {{31, 127, true}, {0x0C, 0x3F, 0x3F, 0, 0, 0, 0, 0}},
      // Bits past the code's width are dropped.
      {{0x3F, 0xFF, false}, {0x0C, 0x3F, 0x1F, 0, 0, 0, 0, 0}},
  };
  for (const KnownCase& c : cases) {
    EXPECT_EQ(BuildRc5Report(c.code), c.report)
        << int{c.code.address} << " " << int{c.code.command} << " " << c.code.toggle;
  }
}

// The receiving side: type = d1 & 0x1F, key = d0 & 0x3F with 0x40 added when
// the field bit is clear, toggle = d1 bit 5.
TEST(Rc5Report, EveryCodeReadsBack) {
  for (int address = 0; address < 32; ++address) {
    for (int command = 0; command < 128; ++command) {
      for (bool toggle : {false, true}) {
        const Report r = BuildRc5Report(
            {static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(command), toggle});
        const int type = r[2] & 0x1F;
        const int key = (r[2] & 0x40) == 0 ? ((r[1] & 0x3F) | 0x40) : (r[1] & 0x3F);
        const bool readToggle = (r[2] & 0x20) != 0;
        ASSERT_EQ(type, address);
        ASSERT_EQ(key, command);
        ASSERT_EQ(readToggle, toggle);
        ASSERT_EQ(r[0], 0x0C);
      }
    }
  }
}

}  // namespace
}  // namespace lcdmodule
