// The wrappers with the real server control and a running virtual display
// module: frames reach the glass turned by 180°, the blank picture darkens
// it, the switch-off turns it off, and remote keys reach the client's sink
// and its key dispatcher.

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "clientkit/Display.h"
#include "clientkit/Ownership.h"
#include "clientkit/tests/BindingFixture.h"
#include "platform/gdi/Gdi.h"
#include "platform/hid/tests/MessagePump.h"

namespace {

using namespace clientkit;
using namespace clientkit_test;
using hid_test::PumpPending;
using hid_test::PumpUntil;

// The glass a canvas should make: its black pixels turned by 180°.
lcdmodule::Glass GlassOf(HDC canvas) {
  lcdmodule::Glass glass;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 128; ++x) {
      if (gdi::GetPixel(canvas, x, y) == RGB(0, 0, 0)) glass.Set(127 - x, 63 - y, true);
    }
  }
  return glass;
}

// Halvent's way: both controls from the dialog template, bound by child id.
TEST_F(DisplayTest, TemplateControlsShowTheCanvasTurnedThenBlankThenOff) {
  HostDialog dialog(HalventLikeTemplate());
  ASSERT_TRUE(dialog.Create());
  PumpPending();
  COrvaneX orvane;
  CVarnexX varnex;
  ASSERT_TRUE(orvane.AttachDlgItem(dialog.GetSafeHwnd(), 1003));
  ASSERT_TRUE(varnex.AttachDlgItem(dialog.GetSafeHwnd(), 1007));
  EXPECT_NE(varnex.Lock("#32770", "Halvent", "Halvent.exe"), FALSE);

  lcdmodule::Glass expected;
  {
    CanvasSurface canvas(131);
    // A known pattern over the background: a diagonal and a corner.
    for (int i = 10; i < 60; ++i) gdi::SetPixel(canvas.Dc(), i + 40, i, RGB(0, 0, 0));
    gdi::SetPixel(canvas.Dc(), 127, 63, RGB(0, 0, 0));
    expected = GlassOf(canvas.Dc());
    SendCanvasToDisplay(orvane, canvas);
  }
  EXPECT_GT(expected.LitCount(), 51u) << "the background's tab is there";
  EXPECT_EQ(m_lcd.Read().glass, expected);

  SendBlankPicture(orvane);
  EXPECT_EQ(m_lcd.Read().glass.LitCount(), 0u);

  orvane.SwitchOff();
  auto state = m_lcd.Read();
  EXPECT_EQ(state.fields["lcd"], "off");
  EXPECT_EQ(state.fields["iic"], "off");
  varnex.Unlock();
}

// The plug-ins' way: both controls created at run time, the arbitration
// control first; the power frames send one picture twice.
TEST_F(DisplayTest, RunTimeControlsAndThePowerFrameSentTwice) {
  HostDialog dialog;
  ASSERT_TRUE(dialog.Create());
  CVarnexX varnex;
  ASSERT_TRUE(varnex.CreateAtRunTime(dialog.GetSafeHwnd()));
  COrvaneX orvane;
  ASSERT_TRUE(orvane.CreateAtRunTime(dialog.GetSafeHwnd()));
  PumpPending();
  EXPECT_EQ(user::GetDlgItem(dialog.GetSafeHwnd(), kOrvaneChildId), orvane.Hwnd());
  EXPECT_EQ(user::GetDlgItem(dialog.GetSafeHwnd(), kVarnexChildId), varnex.Hwnd());
  EXPECT_FALSE(user::IsWindowVisible(orvane.Hwnd()));

  {
    CanvasSurface canvas(131);
    const RECT all{0, 0, 128, 64};
    gdi::FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(gdi::GetStockObject(gdi::BLACK_BRUSH)));
    EXPECT_TRUE(SendCanvasToDisplayTwice(orvane, canvas));
  }
  EXPECT_EQ(m_lcd.Read().glass.LitCount(), 128u * 64u);

  // A failing SetBitmap (no picture at all) leaves the display and the
  // client as they were.
  EXPECT_TRUE(com::FAILED(orvane.SetBitmap(nullptr)));
  EXPECT_EQ(m_lcd.Read().glass.LitCount(), 128u * 64u);

  // The wrapper's window goes with it, and the control with the window.
  const HWND host = orvane.Hwnd();
  orvane.DestroyWindow();
  EXPECT_FALSE(user::IsWindow(host));
  EXPECT_EQ(m_lcd.Read().glass.LitCount(), 0u) << "a destroyed server clears the display";
  orvane.SwitchOff();  // does nothing now
}

// A remote key: raised on the server's reading thread into the dialog's
// sink, looked up once through the arbitration control, then the guard.
TEST_F(DisplayTest, RemoteKeysReachTheDispatcherOnTheReadingThread) {
  std::ofstream(SettingsFile("VarnexRemote.ini")) << "[Keys]\n117=Play\n16=VolumeUp\n";
  HostDialog dialog;
  ASSERT_TRUE(dialog.Create());
  CVarnexX varnex;
  ASSERT_TRUE(varnex.CreateAtRunTime(dialog.GetSafeHwnd()));

  std::mutex mutex;
  std::vector<std::string> commands;
  std::vector<SHORT> keys;
  std::thread::id keyThread;
  KeyDispatcher dispatcher(varnex, {"VolumeUp"},
                           {{"Play", [&] { commands.emplace_back("Play"); }},
                            {"VolumeUp", [&] { commands.emplace_back("VolumeUp"); }}});
  ASSERT_TRUE(SinkKeyPress(dialog.GetSafeHwnd(), kOrvaneChildId, [&](SHORT key) {
    std::lock_guard lock(mutex);
    keys.push_back(key);
    keyThread = std::this_thread::get_id();
    dispatcher.OnKeyPress(key);
  }));
  COrvaneX orvane;
  ASSERT_TRUE(orvane.CreateAtRunTime(dialog.GetSafeHwnd()));
  PumpPending();

  for (const char* key : {"117", "117", "16", "16"}) m_lcd.Ctl(std::string("key ") + key);
  EXPECT_TRUE(PumpUntil([&] {
    std::lock_guard lock(mutex);
    return keys.size() >= 4;
  }));
  std::lock_guard lock(mutex);
  EXPECT_EQ(keys, (std::vector<SHORT>{117, 117, 16, 16}));
  // Held down: Play passes once within its second, VolumeUp repeats.
  EXPECT_EQ(commands, (std::vector<std::string>{"Play", "VolumeUp", "VolumeUp"}));
  EXPECT_NE(keyThread, std::this_thread::get_id());
}

}  // namespace
