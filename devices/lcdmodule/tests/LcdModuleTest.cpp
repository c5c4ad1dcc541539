// The decoding core against sequences of output reports, as the device
// component writes them, and against the writes it must ignore.

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "devices/lcdmodule/LcdModule.h"

namespace lcdmodule {
namespace {

// Builds an eight-byte report from the listed leading bytes; the rest stay 0, so R({0x04, 0x01})
// is 04 01 00 00 00 00 00 00.
Report R(std::initializer_list<std::uint8_t> bytes) {
  Report report{};
  std::copy(bytes.begin(), bytes.end(), report.begin());
  return report;
}

// What the device component sends when it claims the module: RC5 mode, LCD
// mode, display on, IIC mode.
const std::vector<Report> kStartUp = {R({0x0C, 0x01}), R({0x04, 0x01}), R({0x05, 0x01, 0x3F}),
                                      R({0x01, 0x01})};

// Returns the start-up reports followed by the given ones, so most cases begin with every mode on,
// both displays on and the port still at 0xFF.
std::vector<Report> AfterStartUp(std::initializer_list<Report> more) {
  std::vector<Report> reports = kStartUp;
  reports.insert(reports.end(), more);
  return reports;
}

// (half, page, column) → byte; every byte not listed must be 0.
using MemoryBytes = std::map<std::tuple<Half, int, int>, std::uint8_t>;

// One parameterised run: the reports fed in order, then the expected memory of both halves, the
// port value and the three modes.
struct Case {
  std::string name;
  std::vector<Report> reports;
  MemoryBytes memory;
  std::uint8_t port;
  bool iic, lcd, rc5;
};

// Port values below: 0xDF selects only the left half, 0xEF only the right, 0xFF both and 0xCF
// neither, all with the reset line high; 0x9F holds it low. LCD commands 0x40 | c set column c and
// 0xB8 | p set page p, so 0x4A, 0xBA means column 10 of page 2. With IIC mode off the port stays
// 0xFF, so the data byte lands in both halves. Without a start, 0x41 continues the open transfer
// and closes it, so the last 0x00 finds no listener.
const Case kCases[] = {
    {"AddressThenOneDataByte",
     AfterStartUp({R({0x02, 0xC2, 0x70, 0xDF}), R({0x05, 0x03, 0xC0, 0x4A, 0xBA}),
                   R({0x05, 0x81, 0x10, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE})}),
     {{{Half::kLeft, 2, 10}, 0x10}},
     0xDF,
     true,
     true,
     true},
    {"DataAdvancesTheColumn",
     AfterStartUp({R({0x02, 0xC2, 0x70, 0xDF}), R({0x05, 0x03, 0xC0, 0x40, 0xB9}),
                   R({0x05, 0x86, 1, 2, 3, 4, 5, 6}), R({0x05, 0x82, 7, 8})}),
     {{{Half::kLeft, 1, 0}, 1},
      {{Half::kLeft, 1, 1}, 2},
      {{Half::kLeft, 1, 2}, 3},
      {{Half::kLeft, 1, 3}, 4},
      {{Half::kLeft, 1, 4}, 5},
      {{Half::kLeft, 1, 5}, 6},
      {{Half::kLeft, 1, 6}, 7},
      {{Half::kLeft, 1, 7}, 8}},
     0xDF,
     true,
     true,
     true},
    {"ColumnWrapsWithinThePage",
     AfterStartUp({R({0x02, 0xC2, 0x70, 0xDF}), R({0x05, 0x02, 0x7E, 0xBB}),
                   R({0x05, 0x83, 0xAA, 0xBB, 0xCC})}),
     {{{Half::kLeft, 3, 62}, 0xAA}, {{Half::kLeft, 3, 63}, 0xBB}, {{Half::kLeft, 3, 0}, 0xCC}},
     0xDF,
     true,
     true,
     true},
    {"RightHalfLastColumn",
     AfterStartUp(
         {R({0x02, 0xC2, 0x70, 0xEF}), R({0x05, 0x03, 0xC0, 0x7F, 0xBF}), R({0x05, 0x81, 0x80})}),
     {{{Half::kRight, 7, 63}, 0x80}},
     0xEF,
     true,
     true,
     true},
    {"HalfChangeInsideAPage",
     AfterStartUp({R({0x02, 0xC2, 0x70, 0xDF}), R({0x05, 0x03, 0xC0, 0x7E, 0xB8}),
                   R({0x05, 0x82, 0x11, 0x22}), R({0x02, 0xC2, 0x70, 0xEF}),
                   R({0x05, 0x03, 0xC0, 0x40, 0xB8}), R({0x05, 0x81, 0x33})}),
     {{{Half::kLeft, 0, 62}, 0x11}, {{Half::kLeft, 0, 63}, 0x22}, {{Half::kRight, 0, 0}, 0x33}},
     0xEF,
     true,
     true,
     true},
    {"BothSelectedWritesBoth",
     AfterStartUp({R({0x02, 0xC2, 0x70, 0xFF}), R({0x05, 0x03, 0xC0, 0x45, 0xBC}),
                   R({0x05, 0x82, 0x5A, 0xA5})}),
     {{{Half::kLeft, 4, 5}, 0x5A},
      {{Half::kLeft, 4, 6}, 0xA5},
      {{Half::kRight, 4, 5}, 0x5A},
      {{Half::kRight, 4, 6}, 0xA5}},
     0xFF,
     true,
     true,
     true},
    {"NeitherSelectedWritesNothing",
     AfterStartUp(
         {R({0x02, 0xC2, 0x70, 0xCF}), R({0x05, 0x03, 0xC0, 0x40, 0xB8}), R({0x05, 0x81, 0xFF})}),
     {},
     0xCF,
     true,
     true,
     true},
    {"IicWriteWhileIicModeOff",
     {R({0x04, 0x01}), R({0x02, 0xC2, 0x70, 0xDE}), R({0x05, 0x81, 0x01})},
     {{{Half::kLeft, 0, 0}, 0x01}, {{Half::kRight, 0, 0}, 0x01}},
     0xFF,
     false,
     true,
     false},
    {"LcdWriteWhileLcdModeOff",
     {R({0x01, 0x01}), R({0x02, 0xC2, 0x70, 0xDF}), R({0x05, 0x81, 0x01})},
     {},
     0xDF,
     true,
     false,
     false},
    {"ModesSwitchedOffAgain",
     AfterStartUp({R({0x01, 0x00}), R({0x04, 0x00}), R({0x0C, 0x00}), R({0x02, 0xC2, 0x70, 0x00}),
                   R({0x05, 0x81, 0x01})}),
     {},
     0xFF,
     false,
     false,
     false},
    {"IicToAnotherAddress",
     AfterStartUp({R({0x02, 0xC2, 0x72, 0x00}), R({0x02, 0xC2, 0x71, 0x00})}),
     {},
     0xFF,
     true,
     true,
     true},
    {"IicTransferContinuedWithoutStart",
     AfterStartUp({R({0x02, 0x82, 0x70, 0xDE}), R({0x02, 0x41, 0xDC}), R({0x02, 0x41, 0x00})}),
     {},
     0xDC,
     true,
     true,
     true},
    {"IicSeveralValuesInOneWrite",
     AfterStartUp({R({0x02, 0xC4, 0x70, 0xDE, 0xDD, 0xDB})}),
     {},
     0xDB,
     true,
     true,
     true},
    {"CountsOutsideOneToSix",
     AfterStartUp({R({0x02, 0xC2, 0x70, 0xDF}), R({0x05, 0x80, 0x11}), R({0x05, 0x87, 0x11}),
                   R({0x05, 0xBF, 0x11}), R({0x02, 0xC7, 0x70, 0x00}),
                   R({0x02, 0xC0, 0x70, 0x00})}),
     {},
     0xDF,
     true,
     true,
     true},
    {"ResetLineHoldsTheHalves",
     AfterStartUp({R({0x02, 0xC2, 0x70, 0x9F}), R({0x05, 0x81, 0x01}), R({0x05, 0x01, 0x3F})}),
     {},
     0x9F,
     true,
     true,
     true},
    {"UnknownReportIds",
     {R({0x03, 0x01}), R({0x06, 0x01}), R({0x00}), R({0xFF, 0xFF, 0xFF})},
     {},
     0xFF,
     false,
     false,
     false},
};

class ReportSequence : public ::testing::TestWithParam<Case> {};

TEST_P(ReportSequence, LeavesMemoryPortAndModes) {
  const Case& c = GetParam();
  LcdModule module;
  for (const Report& report : c.reports) {
    // Results are not checked here; a mode-off, malformed or unknown report must simply leave the
    // state as it was.
    module.Feed(report);
  }
  // Compares every byte of both halves' memory, 2 × 8 × 64 = 1024 bytes, so a stray write anywhere
  // fails.
  for (Half half : {Half::kLeft, Half::kRight}) {
    for (int page = 0; page < kPages; ++page) {
      for (int column = 0; column < kHalfColumns; ++column) {
        const auto it = c.memory.find({half, page, column});
        const std::uint8_t expected = it == c.memory.end() ? 0 : it->second;
        EXPECT_EQ(module.half(half).Ram()[page][column], expected)
            << "half " << static_cast<int>(half) << " page " << page << " column " << column;
      }
    }
  }
  EXPECT_EQ(module.PortValue(), c.port);
  EXPECT_EQ(module.InIicMode(), c.iic);
  EXPECT_EQ(module.InLcdMode(), c.lcd);
  EXPECT_EQ(module.InRc5Mode(), c.rc5);
}

// Each instance is named by its case's name, so a failure points straight at that sequence.
INSTANTIATE_TEST_SUITE_P(Cases, ReportSequence, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

TEST(LcdModule, ReportResults) {
  LcdModule module;
  // At power-on both IIC and LCD modes are off, so this write and the next come back kModeOff.
  EXPECT_EQ(module.Feed(R({0x05, 0x81, 0x01})), ReportResult::kModeOff);
  EXPECT_EQ(module.Feed(R({0x02, 0xC2, 0x70, 0x00})), ReportResult::kModeOff);
  EXPECT_EQ(module.Feed(R({0x04, 0x01})), ReportResult::kTaken);
  // Count 7 asks for one byte more than the six that fit after the id and flag bytes.
  EXPECT_EQ(module.Feed(R({0x05, 0x87})), ReportResult::kMalformed);
  // Count 6 fills bytes 2..7 exactly.
  EXPECT_EQ(module.Feed(R({0x05, 0x86, 1, 2, 3, 4, 5, 6})), ReportResult::kTaken);
  // 0x09 is no id the module serves.
  EXPECT_EQ(module.Feed(R({0x09})), ReportResult::kUnknown);
  // A short report reads as padded with zeros: an LCD write of count 0.
  const std::uint8_t shortReport[] = {0x05};
  EXPECT_EQ(module.Feed(shortReport), ReportResult::kMalformed);
}

TEST(LcdModule, LedsLightOnZeroBits) {
  struct LedCase {
    std::uint8_t port;
    std::array<bool, kLedCount> leds;
  };
  // Ports with bits 0..3 and 7 all set keep every LED dark. Clearing one bit lights just its LED:
  // 0xCE clears bit 0 for LED 1, and 0x4F clears bit 7 for LED 5. 0x70 clears all five.
  const LedCase cases[] = {
      {0xCF, {false, false, false, false, false}}, {0xCE, {true, false, false, false, false}},
      {0xDD, {false, true, false, false, false}},  {0xCB, {false, false, true, false, false}},
      {0xC7, {false, false, false, true, false}},  {0x4F, {false, false, false, false, true}},
      {0x70, {true, true, true, true, true}},
  };
  for (const LedCase& c : cases) {
    // A fresh module per case, so only IIC mode is on and nothing but the port differs between
    // cases.
    LcdModule module;
    module.Feed(R({0x01, 0x01}));
    module.Feed(R({0x02, 0xC2, 0x70, c.port}));
    EXPECT_EQ(module.Leds(), c.leds) << "port " << int{c.port};
    // Numbers outside 1..5 are dark whatever the port holds.
    EXPECT_FALSE(module.LedLit(0));
    EXPECT_FALSE(module.LedLit(6));
  }
  // At power-on every expander output is high: all LEDs dark.
  EXPECT_EQ(LcdModule().Leds(), (std::array<bool, kLedCount>{}));
}

// Columns 0..127 of the glass are the two halves side by side; each half is
// dark while its display is off and shows its memory from the start line on.
TEST(LcdModule, GlassFollowsDisplayOnAndStartLine) {
  LcdModule module;
  for (const Report& report : kStartUp) {
    module.Feed(report);
  }
  module.Feed(R({0x02, 0xC2, 0x70, 0xFF}));  // both halves
  module.Feed(R({0x05, 0x02, 0x40, 0xB9}));  // column 0, page 1
  module.Feed(R({0x05, 0x82, 0x01, 0x80}));  // rows 8 and 15
  module.Feed(R({0x02, 0xC2, 0x70, 0xEF}));  // right half only
  module.Feed(R({0x05, 0x02, 0x7F, 0xBF}));  // column 63, page 7
  module.Feed(R({0x05, 0x81, 0x80}));        // row 63

  // The left half shows its two pixels at x 0 and 1, the right half the same at x 64 and 65. The
  // right half also shows its column 63, row 63, at x 64 + 63 = 127.
  Glass expected;
  expected.Set(0, 8, true);
  expected.Set(1, 15, true);
  expected.Set(64, 8, true);
  expected.Set(65, 15, true);
  expected.Set(127, 63, true);
  EXPECT_EQ(module.VisibleGlass(), expected);

  // Start line 8 on the right half: its memory row 8 is at the top.
  module.Feed(R({0x05, 0x01, 0xC8}));
  Glass scrolled;
  scrolled.Set(0, 8, true);
  scrolled.Set(1, 15, true);
  scrolled.Set(64, 0, true);
  scrolled.Set(65, 7, true);
  scrolled.Set(127, 55, true);
  EXPECT_EQ(module.VisibleGlass(), scrolled);
  EXPECT_EQ(module.half(Half::kRight).StartLine(), 8);

  // Display off on the right half only.
  module.Feed(R({0x05, 0x01, 0x3E}));
  // Only the left half's two pixels remain: port 0xEF still selects just the right half, so the
  // 0x3E command reached only it.
  EXPECT_EQ(module.VisibleGlass().LitCount(), 2u);
  EXPECT_TRUE(module.half(Half::kLeft).IsDisplayOn());
  EXPECT_FALSE(module.half(Half::kRight).IsDisplayOn());

  // The reset line darkens both and zeroes the start line; memory stays.
  module.Feed(R({0x02, 0xC2, 0x70, 0xBF}));
  // 0xBF clears bit 6 while both selects stay set, so both halves reset.
  EXPECT_EQ(module.VisibleGlass().LitCount(), 0u);
  EXPECT_EQ(module.half(Half::kRight).StartLine(), 0);
  // The byte written at page 1, column 0 before the reset is still there.
  EXPECT_EQ(module.half(Half::kLeft).Ram()[1][0], 0x01);
}

TEST(LcdModule, PowerOnForgetsEverything) {
  LcdModule module;
  for (const Report& report : kStartUp) {
    module.Feed(report);
  }
  // 0xDE selects the left half, keeps the reset line high and lights LED 1.
  module.Feed(R({0x02, 0xC2, 0x70, 0xDE}));
  // Start-up left the address at page 0, column 0, so 0xFF lights eight rows of column 0.
  module.Feed(R({0x05, 0x81, 0xFF}));
  ASSERT_GT(module.VisibleGlass().LitCount(), 0u);
  module.PowerOn();
  EXPECT_FALSE(module.InIicMode() || module.InLcdMode() || module.InRc5Mode());
  EXPECT_EQ(module.PortValue(), 0xFF);
  // The memory is cleared too, not only the modes and the port.
  EXPECT_EQ(module.half(Half::kLeft).Ram()[0][0], 0);
  EXPECT_FALSE(module.half(Half::kLeft).IsDisplayOn());
}

TEST(Glass, TextIsSixtyFourLinesOfDeviceColumns) {
  Glass glass;
  glass.Set(0, 0, true);
  glass.Set(127, 63, true);
  glass.Set(128, 0, true);  // outside: ignored
  const std::string text = glass.ToText();
  // Each of the 64 lines has 128 pixel characters and a newline.
  ASSERT_EQ(text.size(), 64u * 129u);
  EXPECT_EQ(text.substr(0, 3), "#..");
  // The last line starts at 63 × 129; offsets 125..127 are x 125..127, and 128 is its newline.
  EXPECT_EQ(text.substr(63 * 129 + 125, 4), "..#\n");
  EXPECT_EQ(glass.LitCount(), 2u);
  // Negative coordinates read dark as well.
  EXPECT_FALSE(glass.Lit(-1, 0));
}

}  // namespace
}  // namespace lcdmodule
