// Halvent on a real X server with a system tray: its window hides, a
// double click on its notification icon brings it back, and a click on its
// Close Application button ends the program, as a person does it.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/halvent/HalventResources.h"
#include "apps/halvent/tests/HalventProcess.h"
#include "server/tests/LcdProcess.h"
#include "testing/ChildProcess.h"
#include "testing/RegisteredModule.h"
#include "testing/WaitUntil.h"
#include "testing/XServer.h"

namespace {

using namespace std::chrono_literals;
using testing_env::WaitUntil;

class TrayOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_x.Running());
    ASSERT_TRUE(m_lcd.Running());
    ASSERT_FALSE(testing_env::RegisterModule(ORVANE_PATH).empty());
    ASSERT_FALSE(testing_env::RegisterModule(VARNEXX_PATH).empty());
    setenv("VARNEX_TEST_TIME_DIVISOR", "10", 1);
    // An XEmbed tray along the bottom of the screen, away from the window.
    m_tray = std::make_unique<testing_env::ChildProcess>(std::vector<std::string>{
        "trayer", "--edge", "bottom", "--align", "left", "--widthtype", "request", "--height", "32",
        "--SetDockType", "false", "--SetPartialStrut", "false"});
    m_panel = m_x.WaitForWindow("panel");
    ASSERT_FALSE(m_panel.empty()) << m_tray->Output();
  }

  void TearDown() override {
    if (m_tray) {
      m_tray->End(SIGTERM);
    }
  }

  // The notification icon: the window named after the program inside the
  // tray.
  std::string TrayIcon() const {
    const auto icons = m_x.Descendants(m_panel, "Halvent");
    return icons.empty() ? std::string() : icons.front();
  }

  // Halvent's window when it is shown (the named window outside the tray).
  std::string ShownWindow(const std::string& icon) const {
    for (const std::string& window : m_x.FindWindows("Halvent")) {
      if (window != icon) {
        return window;
      }
    }
    return {};
  }

  testing_env::XServer m_x;  // first made, last ended
  server_test::LcdProcess m_lcd;
  std::unique_ptr<testing_env::ChildProcess> m_tray;
  std::string m_panel;
};

TEST_F(TrayOnX, DoubleClickOnTheIconShowsTheWindowAndCloseApplicationEndsIt) {
  halvent_test::HalventProcess halvent;
  std::string icon;
  ASSERT_TRUE(WaitUntil([&] { return !(icon = TrayIcon()).empty(); }, 20s, 100ms))
      << halvent.Output();
  // Shown at first (the icon comes a moment before the window), then hidden
  // ten seconds later.
  ASSERT_TRUE(WaitUntil([&] { return !ShownWindow(icon).empty(); }, 20s, 100ms))
      << halvent.Output();
  ASSERT_TRUE(WaitUntil([&] { return ShownWindow(icon).empty(); }, 30s, 100ms));

  const auto iconPlace = m_x.Geometry(icon);
  ASSERT_TRUE(m_x.Click(icon, iconPlace.width / 2, iconPlace.height / 2, 2));
  // Back, and kept above other windows. Keeping it on top gives it a new X
  // window, so the one mapped first can vanish under a test that took it.
  std::string window;
  ASSERT_TRUE(WaitUntil(
      [&] {
        window = ShownWindow(icon);
        return !window.empty() &&
               m_x.Property(window, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE") !=
                   std::string::npos;
      },
      10s, 100ms))
      << halvent.Output();

  // The button's centre: the template's dialog units in the proportion of
  // the window's size to the template's.
  const user::DialogTemplate* dialog = halvent::FindProgramDialog(halvent::IDD_HALVENT_DIALOG);
  ASSERT_NE(dialog, nullptr);
  const auto item = std::find_if(dialog->items.begin(), dialog->items.end(),
                                 [](const auto& i) { return i.id == halvent::IDC_CLOSE_APP; });
  ASSERT_NE(item, dialog->items.end());
  const auto place = m_x.Geometry(window);
  ASSERT_GT(place.width, 0);
  const int x = (item->x * 2 + item->cx) * place.width / (dialog->cx * 2);
  const int y = (item->y * 2 + item->cy) * place.height / (dialog->cy * 2);
  ASSERT_TRUE(m_x.Click(window, x, y));
  EXPECT_EQ(halvent.Wait(20s), 0) << halvent.Output();
  EXPECT_TRUE(WaitUntil([&] { return m_x.FindWindows("Halvent").empty(); }, 5s, 100ms));
}

}  // namespace
