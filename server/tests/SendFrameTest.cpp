// Picture conversion: which column bytes a new picture sends and how, as
// golden report streams, with the emulated module checking what the glass
// ends up showing.

#include <gtest/gtest.h>

#include "server/tests/PixtorFixture.h"

namespace pixtor_test {
namespace {

using Lines = std::vector<std::string>;

class SendFrameTest : public PixtorFixture {
 protected:
  // A display present at construction; afterwards the right half is
  // selected (port 0xEF) and the stored frame is white.
  void SetUp() override {
    sim->AddDevice(0x07C0, 0x1501, 8);
    Create();
    Take();
  }
};

TEST_F(SendFrameTest, ChangedColumnBytesGoOutInRuns) {
  struct Case {
    const char* name;
    std::vector<orvane::Picture> before;  // sent first, reports dropped
    orvane::Picture picture;
    Lines expected;
  };
  const orvane::Picture white = WhiteWithBlack({});
  const Case cases[] = {
      {"unchanged picture", {}, white, {}},
      {"one pixel, left half already selected",
       {WhiteWithBlack({{0, 0}}), white},
       WhiteWithBlack({{10, 20}}),
       {"05 03 c0 4a ba 00 00 00", "05 81 10 00 00 00 00 00"}},
      {"columns 0..7: a run of six, then one of two",
       {},
       WhiteWithBlack({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 1}}),
       {"02 c2 70 df 00 00 00 00", "05 03 c0 40 b8 00 00 00", "05 86 01 01 01 01 01 01",
        "05 03 c0 46 b8 00 00 00", "05 82 01 02 00 00 00 00"}},
      {"columns 60..66: a run never crosses into the right half",
       {},
       WhiteWithBlack({{60, 8}, {61, 8}, {62, 8}, {63, 8}, {64, 8}, {65, 8}, {66, 15}}),
       {"02 c2 70 df 00 00 00 00", "05 03 c0 7c b9 00 00 00", "05 84 01 01 01 01 00 00",
        "02 c2 70 ef 00 00 00 00", "05 03 c0 40 b9 00 00 00", "05 83 01 01 80 00 00 00"}},
      {"columns 0, 2 and 4: three runs of one byte",
       {},
       WhiteWithBlack({{0, 63}, {2, 63}, {4, 63}}),
       {"02 c2 70 df 00 00 00 00", "05 03 c0 40 bf 00 00 00", "05 81 80 00 00 00 00 00",
        "05 03 c0 42 bf 00 00 00", "05 81 80 00 00 00 00 00", "05 03 c0 44 bf 00 00 00",
        "05 81 80 00 00 00 00 00"}},
      {"the half carries over from page to page",
       {},
       WhiteWithBlack({{127, 0}, {127, 8}}),
       {"05 03 c0 7f b8 00 00 00", "05 81 01 00 00 00 00 00", "05 03 c0 7f b9 00 00 00",
        "05 81 01 00 00 00 00 00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim = std::make_shared<hid::SimulatedBackend>();
    sim->AddDevice(0x07C0, 0x1501, 8);
    Create();
    for (const orvane::Picture& picture : c.before) {
      pixtor->SetBitmap(picture);
    }
    Take();
    pixtor->SetBitmap(c.picture);
    EXPECT_EQ(Take(), c.expected);
    EXPECT_EQ(pixtor->Bitmap(), c.picture);
  }
}

TEST_F(SendFrameTest, ColoursAreComparedNotLitStates) {
  orvane::Picture grey = WhiteWithBlack({});
  grey.SetPixel(3, 3, 0x808080);
  pixtor->SetBitmap(grey);
  EXPECT_EQ(Take(), (Lines{"02 c2 70 df 00 00 00 00", "05 03 c0 43 b8 00 00 00",
                           "05 81 00 00 00 00 00 00"}));
  grey.SetPixel(3, 3, 0x010101);
  pixtor->SetBitmap(grey);
  EXPECT_EQ(Take(), (Lines{"05 03 c0 43 b8 00 00 00", "05 81 00 00 00 00 00 00"}));
  EXPECT_EQ(module.VisibleGlass(), GlassOf(WhiteWithBlack({})));
}

TEST_F(SendFrameTest, TurnedPictureReachesTheOppositeCorner) {
  pixtor->SetRotate180(true);
  EXPECT_TRUE(Take().empty()) << "a white frame turned is the same frame";
  pixtor->SetBitmap(WhiteWithBlack({{0, 0}}));
  EXPECT_EQ(Take(), (Lines{"05 03 c0 7f bf 00 00 00", "05 81 80 00 00 00 00 00"}));
  EXPECT_EQ(pixtor->Bitmap(), WhiteWithBlack({{127, 63}}));

  // Moving the pixel back and forth touches both halves, the left one first,
  // with a port write at each change of half.
  pixtor->SetBitmap(WhiteWithBlack({{127, 63}}));
  Take();
  pixtor->SetBitmap(WhiteWithBlack({{0, 0}}));
  EXPECT_EQ(Take(), (Lines{"02 c2 70 df 00 00 00 00", "05 03 c0 40 b8 00 00 00",
                           "05 81 00 00 00 00 00 00", "02 c2 70 ef 00 00 00 00",
                           "05 03 c0 7f bf 00 00 00", "05 81 80 00 00 00 00 00"}));
  EXPECT_EQ(module.VisibleGlass(), GlassOf(WhiteWithBlack({{127, 63}})));
}

TEST_F(SendFrameTest, ChangingTheRotationTurnsTheStoredFrame) {
  pixtor->SetBitmap(WhiteWithBlack({{0, 0}, {127, 63}, {1, 0}}));
  Take();
  pixtor->SetRotate180(false);
  EXPECT_TRUE(Take().empty());
  pixtor->SetRotate180(true);
  // (0,0)+(1,0) become (127,63)+(126,63): column 1 page 0 loses its pixel,
  // column 126 page 7 gains one.
  EXPECT_EQ(Take(), (Lines{"02 c2 70 df 00 00 00 00", "05 03 c0 41 b8 00 00 00",
                           "05 81 00 00 00 00 00 00", "02 c2 70 ef 00 00 00 00",
                           "05 03 c0 7e bf 00 00 00", "05 81 80 00 00 00 00 00"}));
  EXPECT_EQ(pixtor->Bitmap(), WhiteWithBlack({{127, 63}, {0, 0}, {126, 63}}));
  EXPECT_EQ(module.VisibleGlass(), GlassOf(pixtor->Bitmap()));
}

TEST_F(SendFrameTest, OnePixelPictureCountsEveryByteAsChangedAndFillsTheFrame) {
  pixtor->SetBitmap(orvane::Picture(1, 1, orvane::kBlack));
  const Lines lines = Take();
  // 176 runs, each with its address; a port write at 16 half changes.
  EXPECT_EQ(lines.size(), 176u * 2 + 16);
  EXPECT_EQ(pixtor->Bitmap(), orvane::Picture(128, 64, orvane::kBlack));
  EXPECT_EQ(module.VisibleGlass(), GlassOf(WhiteWithBlack({{0, 0}})));

  // The stored frame is black everywhere now, whatever the glass shows.
  pixtor->SetBitmap(orvane::Picture(128, 64, orvane::kBlack));
  EXPECT_TRUE(Take().empty());

  // Turned, the single pixel still lands at column 0, row 0.
  pixtor->SetRotate180(true);
  Take();
  pixtor->SetBitmap(orvane::Picture(1, 1, orvane::kBlack));
  EXPECT_EQ(module.VisibleGlass(), GlassOf(WhiteWithBlack({{0, 0}})));
}

TEST_F(SendFrameTest, SmallerPictureIsStretchedIntoTheStoredFrame) {
  orvane::Picture half(64, 32, orvane::kWhite);
  half.SetPixel(63, 31, orvane::kBlack);
  pixtor->SetBitmap(half);
  EXPECT_EQ(module.VisibleGlass(), GlassOf(WhiteWithBlack({{63, 31}})));
  EXPECT_EQ(pixtor->Bitmap(), WhiteWithBlack({{126, 62}, {127, 62}, {126, 63}, {127, 63}}));
  pixtor->SetBitmap(orvane::Picture());
  EXPECT_EQ(pixtor->Bitmap(), WhiteWithBlack({}));
}

TEST_F(SendFrameTest, DestructionClearsTheGlassEvenWhenTheLeftHalfIsSelected) {
  pixtor->SetBitmap(WhiteWithBlack({{0, 0}, {63, 63}, {200, 0}}));
  Take();
  ASSERT_NE(module.VisibleGlass(), GlassOf(WhiteWithBlack({})));
  pixtor.reset();
  const Lines lines = Take();
  // No port write is needed for the left half, but the address comes first.
  ASSERT_EQ(lines.size(), 207u + 2u);
  EXPECT_EQ(lines[0], "05 03 c0 40 b8 00 00 00");
  EXPECT_EQ(module.VisibleGlass(), GlassOf(WhiteWithBlack({})));
  EXPECT_FALSE(module.InLcdMode());
  EXPECT_FALSE(module.InIicMode());
  EXPECT_EQ(module.Leds(), (std::array<bool, 5>{}));
}

}  // namespace
}  // namespace pixtor_test
