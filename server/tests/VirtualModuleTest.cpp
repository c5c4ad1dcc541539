// The device component driving the real virtual display module program
// through the HID layer's virtual backend: what the module's glass, LEDs and
// modes show, its remote keys, unplugging and plugging in, and two
// components taking turns on it.

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "platform/hid/BusyRetryBackend.h"
#include "platform/hid/VirtualModuleBackend.h"
#include "platform/hid/tests/MessagePump.h"
#include "server/tests/LcdProcess.h"
#include "server/tests/PixtorFixture.h"

namespace pixtor_test {
namespace {

using namespace std::chrono_literals;
using hid_test::PumpUntil;

TEST(VirtualModuleTest, ComponentDrivesTheModuleProgram) {
  server_test::LcdProcess module;
  ASSERT_TRUE(module.Running());
  ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(module.Socket()); }));

  auto made = orvane::TPixtor::Create(
      hid::ControllerConfig{{std::make_shared<hid::VirtualModuleBackend>(module.Socket())},
                            hid::Notifications::ThreadMessages});
  ASSERT_TRUE(made) << made.Error();
  auto pixtor = std::move(*made);
  ASSERT_EQ(pixtor->HeldDevicePath(), module.Socket().string());
  std::mutex mutex;
  std::vector<int> keys;
  pixtor->SetOnIrCommand([&](BYTE, BYTE key, bool) {
    std::lock_guard lock(mutex);
    keys.push_back(key);
  });

  // A picture and an LED: the glass shows it turned as the module shows it.
  pixtor->SetRotate180(true);
  const orvane::Picture picture = WhiteWithBlack({{0, 0}, {10, 20}, {127, 63}, {64, 1}});
  pixtor->SetBitmap(picture);
  pixtor->SetLed3(true);
  server_test::LcdProcess::State state = module.Read();
  EXPECT_EQ(state.fields["lcd"], "on");
  EXPECT_EQ(state.fields["iic"], "on");
  EXPECT_EQ(state.fields["leds"], "0 0 1 0 0");
  EXPECT_EQ(state.glass, GlassOf(orvane::TPixtor::FlipPicture(picture)));

  // A remote key reaches the handler on the reading thread.
  module.Ctl("key 53");
  EXPECT_TRUE(PumpUntil([&] {
    std::lock_guard lock(mutex);
    return !keys.empty();
  }));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(keys, std::vector<int>{53});
  }

  // Unplugged, the display is released; plugged in again, it is claimed and
  // brought up to the stored frame and the LEDs.
  module.Ctl("unplug");
  ASSERT_TRUE(PumpUntil([&] { return pixtor->HeldDevicePath().empty(); }));
  module.Ctl("plug");
  ASSERT_TRUE(PumpUntil([&] { return !pixtor->HeldDevicePath().empty(); }));
  state = module.Read();
  EXPECT_EQ(state.fields["leds"], "0 0 1 0 0");
  EXPECT_EQ(state.glass, GlassOf(pixtor->Bitmap()));

  pixtor.reset();
  state = module.Read();
  EXPECT_EQ(state.fields["lcd"], "off");
  EXPECT_EQ(state.fields["iic"], "off");
  EXPECT_EQ(state.fields["leds"], "0 0 0 0 0");
  EXPECT_EQ(state.glass.LitCount(), 0u);
  EXPECT_EQ(state.fields["handles"], "0");
}

// Like the chip's driver, the module serves one component at a time: a
// second one finds it busy and keeps trying, and once the first has let go
// (its clearing frame and switching off all sent) it claims the module and
// brings it up to its own stored frame, with the display on.
TEST(VirtualModuleTest, SecondComponentTakesTheModuleOnceTheFirstLetsGo) {
  server_test::LcdProcess module;
  ASSERT_TRUE(module.Running());
  auto config = [&module] {
    return hid::ControllerConfig{{std::make_shared<hid::BusyRetryBackend>(
                                     std::make_shared<hid::VirtualModuleBackend>(module.Socket()))},
                                 hid::Notifications::ThreadMessages};
  };
  auto first = std::move(orvane::TPixtor::Create(config()).Value());
  ASSERT_EQ(first->HeldDevicePath(), module.Socket().string());
  first->SetBitmap(WhiteWithBlack({{0, 0}}));

  auto second = std::move(orvane::TPixtor::Create(config()).Value());
  const orvane::Picture picture = WhiteWithBlack({{5, 5}, {100, 40}});
  second->SetBitmap(picture);
  // A few retry periods: the second stays out while the first holds it.
  EXPECT_FALSE(PumpUntil([&] { return !second->HeldDevicePath().empty(); }, 700ms));
  EXPECT_EQ(module.Read().fields["handles"], "1");

  first.reset();
  ASSERT_TRUE(PumpUntil([&] { return !second->HeldDevicePath().empty(); }));
  server_test::LcdProcess::State state = module.Read();
  EXPECT_EQ(state.fields["lcd"], "on");
  EXPECT_EQ(state.glass, GlassOf(picture));
  second.reset();
  EXPECT_EQ(module.Read().fields["handles"], "0");
}

}  // namespace
}  // namespace pixtor_test
