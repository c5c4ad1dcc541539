// The device component's life with a device: claiming and start-up reports,
// change notifications, unplugging, LEDs, switching off, remote-control
// input and destruction, as golden report streams.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "server/tests/PixtorFixture.h"

namespace pixtor_test {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const std::string kRc5On = "0c 01 00 00 00 00 00 00";
const std::string kLcdOn = "04 01 00 00 00 00 00 00";
const std::string kDisplayOn = "05 01 3f 00 00 00 00 00";
const std::string kIicOn = "01 01 00 00 00 00 00 00";
const std::string kIicOff = "01 00 00 00 00 00 00 00";
const std::string kLcdOff = "04 00 00 00 00 00 00 00";

Lines Slice(const Lines& lines, std::size_t from, std::size_t count) {
  return Lines(lines.begin() + from, lines.begin() + std::min(lines.size(), from + count));
}

// A full send of a white frame: each half of each page opens with the
// address of its column 0 (after a port write when the selection changes)
// and is written in ten runs of six bytes and one of four.
void ExpectFullWhiteFrame(const Lines& lines, std::size_t portWrites) {
  ASSERT_EQ(lines.size(), 192 + portWrites);
  std::size_t at = 0;
  for (int page = 0; page < 8; ++page) {
    for (int half = 0; half < 2; ++half) {
      if (lines[at].starts_with("02 c2 70 ")) {
        ++at;
      }
      char address[32];
      std::snprintf(address, sizeof address, "05 03 c0 40 %02x 00 00 00", 0xB8 + page);
      ASSERT_EQ(lines[at++], address) << "page " << page << " half " << half;
      for (int run = 0; run < 10; ++run) {
        ASSERT_EQ(lines[at++], "05 86 00 00 00 00 00 00");
      }
      ASSERT_EQ(lines[at++], "05 84 00 00 00 00 00 00");
    }
  }
}

class TPixtorTest : public PixtorFixture {};

TEST_F(TPixtorTest, ConstructionWithTheDisplayPresentStartsItAndClearsIt) {
  sim->AddDevice(0x07C0, 0x1501, 8);
  Create();
  const Lines lines = Take();
  ASSERT_EQ(lines.size(), 4u + 208u);
  EXPECT_EQ(Slice(lines, 0, 7),
            (Lines{kRc5On, kLcdOn, kDisplayOn, kIicOn, "02 c2 70 df 00 00 00 00",
                   "05 03 c0 40 b8 00 00 00", "05 86 00 00 00 00 00 00"}));
  ExpectFullWhiteFrame(Slice(lines, 4, 208), 16);
  EXPECT_EQ(lines.back(), "05 84 00 00 00 00 00 00");

  // The first notification after construction switches the modes on again.
  Notify();
  EXPECT_EQ(Take(), (Lines{kLcdOn, kDisplayOn, kIicOn}));
}

TEST_F(TPixtorTest, IoWarrior40GetsOnlyTheRc5Mode) {
  sim->AddDevice(0x07C0, 0x1500, 8);
  Create();
  const Lines lines = Take();
  ASSERT_EQ(lines.size(), 1u + 208u);
  EXPECT_EQ(lines[0], kRc5On);
  EXPECT_EQ(lines[1], "02 c2 70 df 00 00 00 00");
  Notify();
  EXPECT_TRUE(Take().empty());
}

TEST_F(TPixtorTest, DeviceMatch) {
  struct Case {
    const char* name;
    hid::DeviceInfo info;
    bool matches;
  };
  const Case cases[] = {
      {"IO-Warrior 24", {0x07C0, 0x1501, 8}, true},
      {"IO-Warrior 40", {0x07C0, 0x1500, 8}, true},
      {"IO-Warrior 40, 3-byte reports", {0x07C0, 0x1500, 3}, false},
      {"product 0x1501 under another vendor", {0x1234, 0x1501, 8}, true},
      {"product 0x1501, 4-byte reports", {0x07C0, 0x1501, 4}, false},
      {"product 0x1500 under another vendor", {0x1234, 0x1500, 8}, false},
      {"another product", {0x07C0, 0x1502, 8}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(orvane::TPixtor::IsDisplayDevice(c.info), c.matches) << c.name;
  }

  // The first match in list order is claimed; the others are left alone.
  sim->AddDevice(0x07C0, 0x1500, 3);
  const std::string display = sim->AddDevice(0x1234, 0x1501, 8);
  sim->AddDevice(0x07C0, 0x1501, 8);
  Create();
  EXPECT_EQ(pixtor->HeldDevicePath(), display);
}

TEST_F(TPixtorTest, DisplayAttachedLaterShowsTheStoredFrameAndLeds) {
  Create();
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(pixtor->HeldDevicePath(), "");
  pixtor->SetLed2(true);
  pixtor->SetBitmap(WhiteWithBlack({{0, 0}}));
  EXPECT_TRUE(Take().empty());

  sim->AddDevice(0x07C0, 0x1501, 8);
  const Lines lines = Take();
  // Start-up reports, the port value with LED 2 lit and no half selected,
  // then the stored frame in full.
  ASSERT_EQ(lines.size(), 5u + 208u);
  EXPECT_EQ(Slice(lines, 0, 8), (Lines{kRc5On, kLcdOn, kDisplayOn, kIicOn,
                                       "02 c2 70 cd 00 00 00 00", "02 c2 70 dd 00 00 00 00",
                                       "05 03 c0 40 b8 00 00 00", "05 86 01 00 00 00 00 00"}));

  // The next picture is sent as changes against the stored frame.
  pixtor->SetBitmap(WhiteWithBlack({{0, 0}, {1, 0}}));
  EXPECT_EQ(Take(), (Lines{"02 c2 70 dd 00 00 00 00", "05 03 c0 41 b8 00 00 00",
                           "05 81 01 00 00 00 00 00"}));
}

TEST_F(TPixtorTest, UnpluggedDisplayIsReleasedAndClaimedAnewWhenItComesBack) {
  const std::string first = sim->AddDevice(0x07C0, 0x1501, 8);
  Create();
  Take();
  sim->RemoveDevice(first);
  EXPECT_EQ(pixtor->HeldDevicePath(), "");
  EXPECT_TRUE(Take().empty());

  pixtor->SetBitmap(WhiteWithBlack({{127, 63}}));
  const std::string again = sim->AddDevice(0x07C0, 0x1501, 8);
  EXPECT_EQ(pixtor->HeldDevicePath(), again);
  EXPECT_EQ(sim->OpenHandles(again), 1);
  const Lines lines = Take();
  ASSERT_EQ(lines.size(), 5u + 208u);
  // The port still selects the right half, as the last send left it.
  EXPECT_EQ(Slice(lines, 0, 6), (Lines{kRc5On, kLcdOn, kDisplayOn, kIicOn,
                                       "02 c2 70 ef 00 00 00 00", "02 c2 70 df 00 00 00 00"}));
  EXPECT_EQ(lines.back(), "05 84 00 00 00 80 00 00");
}

TEST_F(TPixtorTest, LedsWriteThePortOnlyWhenItChanges) {
  sim->AddDevice(0x07C0, 0x1501, 8);
  Create();
  pixtor->SetBitmap(WhiteWithBlack({{0, 0}}));  // selects the left half: 0xDF
  Take();

  pixtor->SetLed1(true);
  EXPECT_EQ(Take(), Lines{"02 c2 70 de 00 00 00 00"});
  pixtor->SetLed1(true);
  EXPECT_TRUE(Take().empty());
  pixtor->SetLed5(true);
  EXPECT_EQ(Take(), Lines{"02 c2 70 5e 00 00 00 00"});
  pixtor->SetLed1(false);
  EXPECT_EQ(Take(), Lines{"02 c2 70 5f 00 00 00 00"});
  EXPECT_FALSE(pixtor->Led1());
  EXPECT_TRUE(pixtor->Led5());
  EXPECT_FALSE(pixtor->Led3());
}

TEST_F(TPixtorTest, SwitchingOffSendsTheModesOffEveryTimeAndTheNextModesOnTheFrame) {
  sim->AddDevice(0x07C0, 0x1501, 8);
  Create();
  Take();
  pixtor->OnOff(true);
  EXPECT_TRUE(Take().empty());
  pixtor->OnOff(false);
  pixtor->OnOff(false);
  EXPECT_EQ(Take(), (Lines{kIicOff, kLcdOff, kIicOff, kLcdOff}));
  // Later sends still go to the device, whose display takes nothing while
  // its modes are off.
  pixtor->SetBitmap(WhiteWithBlack({{127, 0}}));
  EXPECT_EQ(Take().size(), 2u);
  EXPECT_FALSE(module.VisibleGlass() == GlassOf(pixtor->Bitmap()));

  // The notification that switches the modes on again brings the port value
  // and the whole stored frame: the glass and the component agree again.
  Notify();
  const Lines lines = Take();
  ASSERT_EQ(lines.size(), 3u + 1u + 208u);
  EXPECT_EQ(Slice(lines, 0, 4), (Lines{kLcdOn, kDisplayOn, kIicOn, "02 c2 70 ef 00 00 00 00"}));
  EXPECT_TRUE(module.InLcdMode());
  EXPECT_TRUE(module.InIicMode());
  EXPECT_EQ(module.VisibleGlass(), GlassOf(pixtor->Bitmap()));
  // Only once: the next notification switches the modes on, nothing more.
  Notify();
  EXPECT_EQ(Take(), (Lines{kLcdOn, kDisplayOn, kIicOn}));
}

TEST_F(TPixtorTest, RemoteControlReportsAreDecoded) {
  const std::string path = sim->AddDevice(0x07C0, 0x1501, 8);
  Create();
  struct Code {
    int type, key;
    bool toggle;
    bool operator==(const Code&) const = default;
  };
  std::mutex mutex;
  std::vector<Code> codes;
  pixtor->SetOnIrCommand([&](BYTE type, BYTE key, bool toggle) {
    std::lock_guard lock(mutex);
    codes.push_back({type, key, toggle});
  });
  for (const std::vector<BYTE>& report :
       std::vector<std::vector<BYTE>>{{0x0C, 0x35, 0x5E, 0, 0, 0, 0, 0},
                                      {0x0C, 0x35, 0x3E, 0, 0, 0, 0, 0},
                                      {0x02, 0x35, 0x5E, 0, 0, 0, 0, 0},
                                      {0x0C, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
                                      {0x0C}}) {
    sim->DeliverInput(path, report);
  }
  ASSERT_TRUE(sim->WaitInputHandled(path, 5s));
  std::lock_guard lock(mutex);
  EXPECT_EQ(codes,
            (std::vector<Code>{{30, 53, false}, {30, 117, true}, {31, 63, true}, {0, 64, false}}));
}

TEST_F(TPixtorTest, InputWithoutHandlerRaisesNothing) {
  const std::string path = sim->AddDevice(0x07C0, 0x1501, 8);
  Create();
  sim->DeliverInput(path, {0x0C, 0x35, 0x5E});
  ASSERT_TRUE(sim->WaitInputHandled(path, 5s));
  int calls = 0;
  pixtor->SetOnIrCommand([&](BYTE, BYTE, bool) { ++calls; });
  pixtor->SetOnIrCommand(nullptr);
  sim->DeliverInput(path, {0x0C, 0x35, 0x5E});
  ASSERT_TRUE(sim->WaitInputHandled(path, 5s));
  EXPECT_EQ(calls, 0);
}

TEST_F(TPixtorTest, DestructionClearsDarkensSwitchesOffAndReleases) {
  const std::string path = sim->AddDevice(0x07C0, 0x1501, 8);
  Create();
  pixtor->SetLed1(true);  // 0xEF, right half selected after the clearing send
  Take();
  pixtor.reset();
  const Lines lines = Take();
  ASSERT_EQ(lines.size(), 208u + 3u);
  EXPECT_EQ(lines[0], "02 c2 70 de 00 00 00 00");
  ExpectFullWhiteFrame(Slice(lines, 0, 208), 16);
  EXPECT_EQ(Slice(lines, 208, 3), (Lines{"02 c2 70 ef 00 00 00 00", kIicOff, kLcdOff}));
  EXPECT_EQ(sim->OpenHandles(path), 0);
}

TEST_F(TPixtorTest, WithoutDeviceNothingIsSentButTheStateMovesOn) {
  Create();
  pixtor->SetRotate180(true);
  pixtor->SetBitmap(WhiteWithBlack({{0, 0}}));
  pixtor->SetLed3(true);
  pixtor->OnOff(false);
  pixtor.reset();
  EXPECT_TRUE(Take().empty());

  Create();
  pixtor->SetRotate180(true);
  pixtor->SetBitmap(WhiteWithBlack({{0, 0}}));
  EXPECT_EQ(pixtor->Bitmap(), WhiteWithBlack({{127, 63}}));
  EXPECT_TRUE(pixtor->Rotate180());
}

TEST_F(TPixtorTest, FailedWritesGoUnnoticed) {
  const std::string path = sim->AddDevice(0x07C0, 0x1501, 8);
  Create();
  Take();
  sim->SetWritesFail(path, true);
  pixtor->SetBitmap(WhiteWithBlack({{5, 5}}));
  EXPECT_EQ(pixtor->Bitmap(), WhiteWithBlack({{5, 5}}));
  sim->SetWritesFail(path, false);
  // The stored frame moved on as if the display had taken the picture.
  pixtor->SetBitmap(WhiteWithBlack({{5, 5}}));
  EXPECT_TRUE(Take().empty());
}

}  // namespace
}  // namespace pixtor_test
