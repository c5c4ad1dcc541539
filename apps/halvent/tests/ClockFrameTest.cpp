// The clock frame drawn on a white canvas: the load text and bar only with a
// load, the ticks up to the load's share, slots with their circles and grey
// sectors, and the legend after the last slot.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "apps/halvent/ClockFrame.h"
#include "platform/gdi/Gdi.h"
#include "testing/TestCanvas.h"

namespace halvent {
namespace {

using Canvas = testing_env::TestCanvas;

DriveSlot Slot(int right, double used) {
  return DriveSlot{right, "/", "12G", used};
}

TEST(ClockFrame, LoadTextAndBarOnlyWithALoad) {
  const DriveSlotPlan none{{}, 4};
  {
    Canvas canvas;
    DrawClockFrame(canvas.Dc(), "12:34:56", std::nullopt, none);
    EXPECT_EQ(canvas.BlackIn(0, 9, 64, 32), 0);  // left of the time: nothing
    EXPECT_GT(canvas.BlackIn(64, 0, 128, 32), 0);
  }
  const struct {
    int load;
    int lastTick;
  } cases[] = {{0, 0}, {1, 2}, {50, 64}, {100, 126}};
  for (const auto& c : cases) {
    Canvas canvas;
    DrawClockFrame(canvas.Dc(), "", c.load, none);
    EXPECT_GT(canvas.BlackIn(0, 14, 128, 25), 0) << "load " << c.load;  // "CPU Usage n%"
    for (int x = 0; x < 128; ++x) {
      ASSERT_TRUE(canvas.Black(x, 26) && canvas.Black(x, 31)) << "outline at x " << x;
    }
    for (int y = 26; y <= 31; ++y) {
      ASSERT_TRUE(canvas.Black(0, y) && canvas.Black(127, y)) << "outline at y " << y;
    }
    for (int x = 1; x < 127; ++x) {
      const bool tick = x % 2 == 0 && x >= 2 && x <= c.lastTick;
      EXPECT_EQ(canvas.Black(x, 28), tick) << "load " << c.load << " x " << x;
      EXPECT_EQ(canvas.Black(x, 29), tick) << "load " << c.load << " x " << x;
      EXPECT_FALSE(canvas.Black(x, 27) || canvas.Black(x, 30)) << "load " << c.load << " x " << x;
    }
  }
}

TEST(ClockFrame, SlotsWithCirclesSectorsAndTheLegendAfterThem) {
  Canvas canvas;
  const DriveSlotPlan plan{{Slot(36, 0.25), Slot(68, 1.0)}, 68};
  DrawClockFrame(canvas.Dc(), "", std::nullopt, plan);
  for (const DriveSlot& slot : plan.slots) {
    const int cx = slot.right - 16;
    // The circle's outline in the grey pen, which is black on the display.
    EXPECT_TRUE(canvas.Black(cx, 34)) << slot.right;
    EXPECT_TRUE(canvas.Black(cx - 11, 45)) << slot.right;
    EXPECT_TRUE(canvas.Black(cx + 10, 45)) << slot.right;
    // Label and free-space text.
    EXPECT_GT(canvas.BlackIn(slot.right - 32, 39, slot.right - 24, 49), 0) << slot.right;
    EXPECT_GT(canvas.BlackIn(slot.right - 27, 55, slot.right, 64), 0) << slot.right;
  }
  // A quarter used: the grey sector (a checkerboard) fills the upper right
  // quarter only.
  EXPECT_GT(canvas.BlackIn(20 + 3, 45 - 7, 20 + 7, 45 - 3), 0);
  EXPECT_EQ(canvas.BlackIn(20 - 7, 45 + 3, 20 - 3, 45 + 7), 0);
  EXPECT_EQ(canvas.BlackIn(20 - 7, 45 - 7, 20 - 3, 45 - 3), 0);
  // Full: the sector covers every quarter.
  EXPECT_GT(canvas.BlackIn(52 - 7, 45 + 3, 52 - 3, 45 + 7), 0);
  EXPECT_GT(canvas.BlackIn(52 + 3, 45 - 7, 52 + 7, 45 - 3), 0);
  // The legend in the third slot: "used" at rows 38 to 48, "free" from 55.
  EXPECT_GT(canvas.BlackIn(68, 38, 128, 49), 0);
  EXPECT_GT(canvas.BlackIn(68, 55, 128, 64), 0);
  EXPECT_EQ(canvas.BlackIn(100, 32, 128, 38), 0);
}

TEST(ClockFrame, EachSlotClearsItsAreaFirst) {
  Canvas canvas;
  RECT all{0, 0, 128, 64};
  gdi::FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(gdi::GetStockObject(gdi::BLACK_BRUSH)));
  DrawDriveSlot(canvas.Dc(), Slot(68, 0.0));
  EXPECT_FALSE(canvas.Black(37, 33));  // the slot shrunk by a pixel is cleared...
  EXPECT_FALSE(canvas.Black(66, 62));
  EXPECT_TRUE(canvas.Black(36, 33));  // ...its border is not
  EXPECT_TRUE(canvas.Black(67, 33));
  EXPECT_TRUE(canvas.Black(37, 32));
  EXPECT_TRUE(canvas.Black(37, 63));
}

TEST(ClockFrame, TimeTextIsHoursMinutesSeconds) {
  const std::string text = TimeText();
  ASSERT_EQ(text.size(), 8u) << text;
  for (const size_t digit : {0, 1, 3, 4, 6, 7}) {
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[digit]))) << text;
  }
  EXPECT_EQ(text[2], ':');
  EXPECT_EQ(text[5], ':');
  EXPECT_LE(text.substr(0, 2), "23");
  EXPECT_LE(text.substr(3, 2), "59");
}

}  // namespace
}  // namespace halvent
