// Pictures and LEDs written from a second thread, remote-control reports
// whose handler calls back into the component, and a display that comes and
// goes from a third thread, while the creating thread handles the change
// notifications through its messages. Run under the thread sanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "platform/hid/tests/MessagePump.h"
#include "server/tests/PixtorFixture.h"

namespace pixtor_test {
namespace {

TEST(TPixtorThreadTest, PicturesFromAnotherThreadWhileDevicesComeAndGo) {
  auto sim = std::make_shared<hid::SimulatedBackend>();
  std::map<std::string, lcdmodule::LcdModule> modules;  // fed under the log's lock
  sim->SetReportSink(
      [&](const std::string& path, std::span<const BYTE> bytes) { modules[path].Feed(bytes); });
  std::string path = sim->AddDevice(0x07C0, 0x1501, 8);
  auto made =
      orvane::TPixtor::Create(hid::ControllerConfig{{sim}, hid::Notifications::ThreadMessages});
  ASSERT_TRUE(made) << made.Error();
  orvane::TPixtor& pixtor = **made;
  std::atomic<int> keys{0};
  pixtor.SetOnIrCommand([&](BYTE, BYTE key, bool toggle) {
    // A key handler that paints, as clients do.
    pixtor.SetLed2(toggle);
    pixtor.SetBitmap(WhiteWithBlack({{key, 10}}));
    ++keys;
  });

  std::atomic<bool> stop{false};
  std::thread painter([&] {
    for (int frame = 0; !stop.load(); ++frame) {
      pixtor.SetBitmap(WhiteWithBlack({{frame % 128, frame % 64}, {(frame * 7) % 128, 5}}));
      pixtor.SetLed1(frame % 3 == 0);
      if (frame % 50 == 0) {
        pixtor.SetRotate180(!pixtor.Rotate180());
      }
    }
  });
  std::atomic<bool> plugging{true};
  std::thread plugger([&] {
    for (int round = 0; round < 30; ++round) {
      for (int key = 0; key < 3; ++key) {
        sim->DeliverInput(path, {0x0C, static_cast<BYTE>(key), 0x5E, 0, 0, 0, 0, 0});
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      sim->RemoveDevice(path);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      path = sim->AddDevice(0x07C0, 0x1501, 8);
    }
    plugging = false;
  });

  ASSERT_TRUE(hid_test::PumpUntil([&] { return !plugging.load(); }, std::chrono::seconds(60)));
  plugger.join();
  stop = true;
  painter.join();
  // The last plug-in's notification may still be queued.
  ASSERT_TRUE(hid_test::PumpUntil([&] { return pixtor.HeldDevicePath() == path; }));
  hid_test::PumpPending();
  EXPECT_GT(keys.load(), 0);

  // Every reading thread of a removed display has been joined, and the new
  // one got no input: nothing writes any more. The display claimed last was
  // brought up to the stored frame and followed every picture since.
  const lcdmodule::LcdModule& module = modules[path];
  EXPECT_TRUE(module.InLcdMode() && module.InIicMode());
  EXPECT_EQ(module.VisibleGlass(), GlassOf(pixtor.Bitmap()));
  pixtor.SetBitmap(WhiteWithBlack({{1, 1}, {100, 60}}));
  EXPECT_EQ(module.VisibleGlass(), GlassOf(pixtor.Bitmap()));
  EXPECT_EQ(module.LedLit(1), pixtor.Led1());
  EXPECT_EQ(module.LedLit(2), pixtor.Led2());
}

}  // namespace
}  // namespace pixtor_test
