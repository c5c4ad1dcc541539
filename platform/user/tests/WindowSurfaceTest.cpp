// A window's pixels: painted in WM_PAINT on a surface of the window's size,
// erased first only when asked; and the colour key of a layered window.

#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"
#include "platform/user/WindowSurface.h"
#include "platform/user/tests/TestWindows.h"

namespace {

// The procedure fills the whole 40 by 30 client black on WM_ERASEBKGND and sets one green pixel at
// (5, 5) in WM_PAINT, so the two pixels read back show which handler reached the surface, while
// the counters show how often each one ran.
TEST(WindowSurface, PaintDrawsOnTheWindowAndErasesOnlyWhenAsked) {
  int erases = 0;
  int paints = 0;
  const HWND window =
      user_test::MakeWindow([&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg == user::WM_ERASEBKGND) {
          ++erases;
          RECT all{0, 0, 40, 30};
          // The wParam of WM_ERASEBKGND carries the device context to erase; returning 1 reports
          // the background as erased.
          gdi::FillRect(reinterpret_cast<HDC>(wParam),  // NOLINT(performance-no-int-to-ptr)
                        &all, static_cast<HBRUSH>(gdi::GetStockObject(gdi::BLACK_BRUSH)));
          return 1;
        }
        if (msg == user::WM_PAINT) {
          ++paints;
          user::PAINTSTRUCT paint{};
          const HDC dc = user::BeginPaint(hwnd, &paint);
          gdi::SetPixel(dc, 5, 5, RGB(0, 255, 0));
          user::EndPaint(hwnd, &paint);
          return 0;
        }
        return user::DefWindowProcA(hwnd, msg, wParam, lParam);
      });
  // At 40 by 30, the point (39, 29) is the last pixel of the area the erase handler fills.
  user::SetWindowPos(window, nullptr, 0, 0, 40, 30, user::SWP_NOMOVE | user::SWP_NOZORDER);
  // Each read takes its own device context and releases it straight after.
  const auto pixel = [&](int x, int y) {
    const HDC dc = user::GetDC(window);
    const COLORREF colour = gdi::GetPixel(dc, x, y);
    user::ReleaseDC(window, dc);
    return colour;
  };

  // Shown: erased, then painted.
  user::ShowWindow(window, user::SW_SHOW);
  ASSERT_TRUE(user_test::PumpUntil([&] { return paints == 1; }));
  EXPECT_EQ(erases, 1);
  EXPECT_EQ(pixel(5, 5), RGB(0, 255, 0));
  EXPECT_EQ(pixel(39, 29), RGB(0, 0, 0));

  // Invalidated without erase: painted only.
  user::InvalidateRect(window, nullptr, FALSE);
  // InvalidateRect with FALSE asks for a paint without an erase, so the erase count stays at 1;
  // TRUE below asks for both and raises it to 2.
  ASSERT_TRUE(user_test::PumpUntil([&] { return paints == 2; }));
  EXPECT_EQ(erases, 1);
  user::InvalidateRect(window, nullptr, TRUE);
  ASSERT_TRUE(user_test::PumpUntil([&] { return paints == 3; }));
  EXPECT_EQ(erases, 2);
  user::DestroyWindow(window);
}

// The colour key is refused until WS_EX_LAYERED is added to the extended style; after that the
// same key reads back with LWA_COLORKEY as the only flag.
TEST(WindowSurface, ColourKeyNeedsTheLayeredStyle) {
  const HWND window = user_test::MakeWindow(nullptr);
  EXPECT_FALSE(user::SetLayeredWindowAttributes(window, RGB(0, 255, 0), 0, user::LWA_COLORKEY));
  user::SetWindowLongPtrA(window, user::GWL_EXSTYLE,
                          user::GetWindowLongPtrA(window, user::GWL_EXSTYLE) | user::WS_EX_LAYERED);
  EXPECT_TRUE(user::SetLayeredWindowAttributes(window, RGB(0, 255, 0), 0, user::LWA_COLORKEY));
  COLORREF key = 0;
  DWORD flags = 0;
  // The alpha pointer is null, so only the key and the flags are read.
  ASSERT_TRUE(user::GetLayeredWindowAttributes(window, &key, nullptr, &flags));
  EXPECT_EQ(key, RGB(0, 255, 0));
  EXPECT_EQ(flags, user::LWA_COLORKEY);
  // The window has no child with id 1, so GetDlgItem gives a null handle, and GetDC of that handle
  // is expected to give no surface.
  EXPECT_EQ(user::GetDC(user::GetDlgItem(window, 1)), nullptr);  // no window, no surface
  user::DestroyWindow(window);
}

}  // namespace
