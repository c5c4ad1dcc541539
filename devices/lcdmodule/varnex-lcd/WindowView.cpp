/*
 * Draws the module's window and turns its buttons, timer and close box into calls on the caller's
 * Actions. Create registers the window class once, sizes the window from the scale and the number
 * of remote keys, and adds one button per bound remote key plus the plug button. Proc finds the
 * WindowView behind each message through the window's user data, and Handle dispatches it. Show
 * keeps a copy of what to draw and asks for a repaint; Paint draws from those copies on WM_PAINT.
 * NoteReport counts reports, and the one-second timer turns that count into the rate on the status
 * line.
 */
#include "devices/lcdmodule/varnex-lcd/WindowView.h"

#include <algorithm>
#include <vector>

#include "devices/lcdmodule/varnex-lcd/KeyTable.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"
#include "platform/user/WindowSurface.h"

namespace lcdmodule {
namespace {

constexpr const char* kClassName = "VarnexLcdModule";
constexpr int kMargin = 16;
constexpr int kBezel = 6;
constexpr int kLedSize = 14;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 26;
constexpr int kStatusHeight = 40;
// Control ids that WM_COMMAND reports back: key button i gets kFirstKeyId + i, so Handle maps an
// id back to the same index in RemoteKeys().
constexpr int kPlugId = 99;
constexpr int kFirstKeyId = 100;
constexpr UINT_PTR kRateTimer = 1;

constexpr COLORREF kCase = RGB(40, 44, 52);
constexpr COLORREF kBacklight = RGB(160, 200, 70);
constexpr COLORREF kLitPixel = RGB(24, 40, 24);
constexpr COLORREF kLedOn = RGB(255, 60, 40);
constexpr COLORREF kLedOff = RGB(70, 30, 30);
constexpr COLORREF kText = RGB(230, 230, 230);

// Only bindings with a command (command >= 0) get a button. Create and Handle each build this
// list, and its order is what ties a button id to a binding.
std::vector<const KeyBinding*> RemoteKeys() {
  std::vector<const KeyBinding*> keys;
  for (const KeyBinding& binding : KeyBindings()) {
    if (binding.command >= 0) {
      keys.push_back(&binding);
    }
  }
  return keys;
}

// Makes and deletes a brush on every call; Paint calls it once for each lit pixel.
void Fill(HDC dc, RECT rect, COLORREF colour) {
  const HBRUSH brush = gdi::CreateSolidBrush(colour);
  gdi::FillRect(dc, &rect, brush);
  gdi::DeleteObject(brush);
}

}  // namespace

// The glass starts inside the margin and bezel, at (22, 22), and is kGlassWidth by kGlassHeight
// pixels times the scale.
RECT WindowView::GlassRect() const {
  const int left = kMargin + kBezel;
  const int top = kMargin + kBezel;
  return RECT{left, top, left + kGlassWidth * m_scale, top + kGlassHeight * m_scale};
}

std::unique_ptr<WindowView> WindowView::Create(int scale, Actions actions) {
  // The result of the first registration is kept, so if it fails, every later Create returns null
  // as well.
  static const bool registered = [] {
    user::WNDCLASSA wc{};
    wc.lpfnWndProc = &WindowView::Proc;
    wc.lpszClassName = kClassName;
    return user::RegisterClassA(&wc) != 0;
  }();
  if (!registered) {
    return nullptr;
  }
  // The scale is kept within 1..16: 0 or -3 becomes 1, and 40 becomes 16.
  std::unique_ptr<WindowView> view(new WindowView(std::clamp(scale, 1, 16), std::move(actions)));
  const RECT glass = view->GlassRect();
  const auto keys = RemoteKeys();
  // Mirrors the left side: glass, then bezel, then margin.
  const int width = glass.right + kBezel + kMargin;
  // This many buttons fit across between the margins, and never fewer than one.
  const int perRow = std::max(1, (width - 2 * kMargin) / kButtonWidth);
  const int ledsTop = glass.bottom + kBezel + kMargin;
  const int statusTop = ledsTop + kLedSize + kMargin / 2;
  const int buttonsTop = statusTop + kStatusHeight;
  // A ceiling division over the key buttons plus the plug button. For example, 13 keys with perRow
  // 5 give (13 + 1 + 4) / 5 = 3 rows.
  const int rows = static_cast<int>(keys.size() + 1 + perRow - 1) / perRow;
  const int height = buttonsTop + rows * kButtonHeight + kMargin;
  // view.get() goes in as the creation parameter; Proc stores it in the user data at WM_NCCREATE.
  view->m_hwnd = user::CreateWindowExA(
      0, kClassName, "varnex-lcd: virtual display module",
      user::WS_OVERLAPPED | user::WS_CAPTION | user::WS_SYSMENU | user::WS_MINIMIZEBOX, 40, 40,
      width, height, nullptr, nullptr, nullptr, view.get());
  // m_hwnd has just been overwritten with the null result, so the destructor of the discarded view
  // skips DestroyWindow.
  if (view->m_hwnd == nullptr) {
    return nullptr;
  }
  // Places button `index` in a grid of perRow columns below the status line. The id is passed as
  // the menu handle, which is how a child control gets the id it later reports in WM_COMMAND.
  const auto button = [&](int index, const std::string& text, int id) {
    const int x = kMargin + (index % perRow) * kButtonWidth;
    const int y = buttonsTop + (index / perRow) * kButtonHeight;
    return user::CreateWindowExA(
        0, "Button", text.c_str(), user::WS_CHILD | user::WS_VISIBLE | user::BS_PUSHBUTTON, x, y,
        kButtonWidth - 4, kButtonHeight - 4, view->m_hwnd,
        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Digits by their digit, the other keys by what they do; "&&" keeps an
    // ampersand from becoming a mnemonic.
    const std::string label(keys[i]->key.size() == 1 && keys[i]->key[0] >= '0' &&
                                    keys[i]->key[0] <= '9'
                                ? keys[i]->key
                                : keys[i]->meaning);
    button(static_cast<int>(i), label, kFirstKeyId + static_cast<int>(i));
  }
  // The plug button takes the slot after the last key, which is why `rows` counts keys.size() + 1.
  // Its first label matches m_pluggedIn starting as true.
  view->m_plugButton = button(static_cast<int>(keys.size()), "Unplug", kPlugId);
  // Fires every 1000 ms; each tick turns the reports counted since the last tick into the shown
  // rate.
  user::SetTimer(view->m_hwnd, kRateTimer, 1000, nullptr);
  user::ShowWindow(view->m_hwnd, user::SW_SHOW);
  return view;
}

WindowView::~WindowView() {
  if (m_hwnd != nullptr) {
    // Clearing the pointer first sends the messages raised inside DestroyWindow to DefWindowProcA
    // instead of to this object being destroyed.
    user::SetWindowLongPtrA(m_hwnd, user::GWLP_USERDATA, 0);
    user::DestroyWindow(m_hwnd);
  }
}

void WindowView::Show(const Glass& glass, const std::array<bool, kLedCount>& leds, bool pluggedIn,
                      const std::string& status) {
  // Compared before m_pluggedIn is overwritten, so the label is set only when the state changes.
  if (pluggedIn != m_pluggedIn) {
    user::SetWindowTextA(m_plugButton, pluggedIn ? "Unplug" : "Plug in");
  }
  m_glass = glass;
  m_leds = leds;
  m_pluggedIn = pluggedIn;
  m_status = status;
  // No erase is asked for, because Paint fills the whole client area itself.
  user::InvalidateRect(m_hwnd, nullptr, FALSE);
}

LRESULT WindowView::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before this one find no pointer in the user data and go to
  // DefWindowProcA.
  if (msg == user::WM_NCCREATE) {
    const auto* create = reinterpret_cast<const user::CREATESTRUCTA*>(lParam);
    user::SetWindowLongPtrA(hwnd, user::GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    // Messages of the creation itself (the caption asked for when the window
    // is presented) need the handle before CreateWindowExA returns it.
    static_cast<WindowView*>(create->lpCreateParams)->m_hwnd = hwnd;
  }
  auto* view = reinterpret_cast<WindowView*>(user::GetWindowLongPtrA(hwnd, user::GWLP_USERDATA));
  return view != nullptr ? view->Handle(msg, wParam, lParam)
                         : user::DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT WindowView::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case user::WM_PAINT:
      Paint();
      return 0;
    case user::WM_TIMER:
      // With 30 NoteReport calls in the last second, the rate becomes 30. A repaint is asked for
      // only when the rate changes, while the counter restarts on every tick.
      if (wParam == kRateTimer && m_reports != m_rate) {
        m_rate = m_reports;
        user::InvalidateRect(m_hwnd, nullptr, FALSE);
      }
      m_reports = 0;
      return 0;
    case user::WM_COMMAND: {
      const int id = user::LOWORD(wParam);
      // Rebuilt in the same order as in Create, so id − kFirstKeyId indexes the same binding.
      const auto keys = RemoteKeys();
      if (id == kPlugId && m_actions.plugOrUnplug) {
        m_actions.plugOrUnplug();
      } else if (id >= kFirstKeyId && id < kFirstKeyId + static_cast<int>(keys.size()) &&
                 m_actions.key) {
        m_actions.key(static_cast<std::uint8_t>(keys[id - kFirstKeyId]->command));
      }
      return 0;
    }
    // Returning 0 instead of passing the message to DefWindowProcA keeps the window open; it is
    // destroyed with the WindowView.
    case user::WM_CLOSE:
      // Closing the window ends the module, as its quit key does.
      if (m_actions.quit) {
        m_actions.quit();
      }
      return 0;
    default:
      return user::DefWindowProcA(m_hwnd, msg, wParam, lParam);
  }
}

void WindowView::Paint() {
  user::PAINTSTRUCT paint{};
  const HDC dc = user::BeginPaint(m_hwnd, &paint);
  if (dc == nullptr) {
    return;
  }
  RECT client{};
  user::GetClientRect(m_hwnd, &client);
  // Painted back to front: case, then the dark bezel, then the glass, then the pixels, each
  // covering the last.
  Fill(dc, client, kCase);
  const RECT glass = GlassRect();
  Fill(dc,
       RECT{glass.left - kBezel, glass.top - kBezel, glass.right + kBezel, glass.bottom + kBezel},
       RGB(10, 10, 10));
  // No power, no backlight.
  Fill(dc, glass, m_pluggedIn ? kBacklight : RGB(60, 70, 50));
  for (int row = 0; row < kGlassHeight; ++row) {
    for (int column = 0; column < kGlassWidth; ++column) {
      // Mounted turned by 180°: the view's (column, row) is the device's
      // (127 − column, 63 − row).
      if (m_glass.Lit(kGlassWidth - 1 - column, kGlassHeight - 1 - row)) {
        const int x = glass.left + column * m_scale;
        const int y = glass.top + row * m_scale;
        Fill(dc, RECT{x, y, x + m_scale, y + m_scale}, kLitPixel);
      }
    }
  }
  const int ledsTop = glass.bottom + kBezel + kMargin;
  for (int i = 0; i < kLedCount; ++i) {
    // The LEDs are kLedSize wide and start 3 × kLedSize = 42 pixels apart.
    const int x = kMargin + i * (kLedSize * 3);
    const HBRUSH brush = gdi::CreateSolidBrush(m_leds[i] ? kLedOn : kLedOff);
    // The brush is selected so that Ellipse fills with it, and the old object is put back before
    // the brush is deleted.
    const HGDIOBJ old = gdi::SelectObject(dc, brush);
    gdi::Ellipse(dc, x, ledsTop, x + kLedSize, ledsTop + kLedSize);
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(brush);
  }
  std::string status = m_status + " | " + std::to_string(m_rate) + " reports/s";
  // The same top as statusTop in Create, so the text sits in the band reserved above the buttons.
  RECT text{kMargin, ledsTop + kLedSize + kMargin / 2, client.right - kMargin,
            ledsTop + kLedSize + kMargin / 2 + kStatusHeight};
  gdi::SetTextColor(dc, kText);
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  // DT_NOPREFIX keeps an '&' in the status literal; DT_WORDBREAK wraps long text within the band.
  gdi::DrawTextA(dc, status.c_str(), -1, &text, gdi::DT_WORDBREAK | gdi::DT_NOPREFIX);
  user::EndPaint(m_hwnd, &paint);
}

}  // namespace lcdmodule
