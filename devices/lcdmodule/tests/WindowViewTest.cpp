// The module's window, as a model: the glass turned as mounted at its
// scale, and the buttons' actions.

#include <gtest/gtest.h>

#include "devices/lcdmodule/varnex-lcd/WindowView.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"
#include "platform/user/WindowSurface.h"

namespace lcdmodule {
namespace {

TEST(WindowViewTest, GlassIsTurnedAndScaledAndButtonsAct) {
  std::vector<int> keys;
  int plugs = 0;
  WindowView::Actions actions;
  actions.key = [&](std::uint8_t command) { keys.push_back(command); };
  actions.plugOrUnplug = [&] { ++plugs; };
  auto view = WindowView::Create(3, actions);
  ASSERT_NE(view, nullptr);

  Glass glass;
  glass.Set(0, 0, true);  // the device's first pixel: bottom right as mounted
  view->Show(glass, {true, false, false, false, false}, true, "status");
  user::UpdateWindow(view->Window());
  const gdi::Bitmap* surface = gdi::BitmapOf(user::GetWindowSurface(view->Window()));
  ASSERT_NE(surface, nullptr);
  const RECT g = view->GlassRect();
  EXPECT_EQ(g.right - g.left, 128 * 3);
  const COLORREF lit = surface->Pixel(g.right - 1, g.bottom - 1);
  const COLORREF dark = surface->Pixel(g.left, g.top);
  EXPECT_NE(lit, dark);
  EXPECT_EQ(surface->Pixel(g.right - 3, g.bottom - 3), lit);  // the whole 3 x 3 block
  EXPECT_EQ(surface->Pixel(g.right - 4, g.bottom - 1), dark);

  // "0" is the first key button, then the other keys, then unplug/plug.
  user::SendMessageA(user::GetDlgItem(view->Window(), 100), user::BM_CLICK, 0, 0);
  user::SendMessageA(user::GetDlgItem(view->Window(), 99), user::BM_CLICK, 0, 0);
  EXPECT_EQ(keys, std::vector<int>{0});
  EXPECT_EQ(plugs, 1);
}

}  // namespace
}  // namespace lcdmodule
