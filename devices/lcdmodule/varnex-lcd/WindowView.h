#pragma once
// The module in a window: the glass as mounted (turned by 180°), lit pixels
// dark on the backlit glass, at a whole-number scale; the five LEDs; the
// remote's keys as buttons; a button that unplugs and plugs the module; and
// a status line with the reports a second. A window of the platform, so it
// is on the desktop when there is one and a model nobody sees otherwise.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "devices/lcdmodule/Glass.h"
#include "devices/lcdmodule/LcdModule.h"
#include "platform/Types.h"

namespace lcdmodule {

class WindowView {
 public:
  struct Actions {
    std::function<void(std::uint8_t command)> key;  // a remote key button
    std::function<void()> plugOrUnplug;
    std::function<void()> quit;  // the window was closed
  };

  // Null when the window cannot be made.
  static std::unique_ptr<WindowView> Create(int scale, Actions actions);
  ~WindowView();
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  void Show(const Glass& glass, const std::array<bool, kLedCount>& leds, bool pluggedIn,
            const std::string& status);
  // A report reached the module (for the reports a second).
  void NoteReport() { ++m_reports; }

  HWND Window() const { return m_hwnd; }
  // The glass's rectangle in the window's client area.
  RECT GlassRect() const;

 private:
  WindowView(int scale, Actions actions) : m_scale(scale), m_actions(std::move(actions)) {}
  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  void Paint();

  int m_scale;
  Actions m_actions;
  HWND m_hwnd = nullptr;
  HWND m_plugButton = nullptr;
  Glass m_glass;
  std::array<bool, kLedCount> m_leds{};
  bool m_pluggedIn = true;
  std::string m_status;
  unsigned m_reports = 0;
  unsigned m_rate = 0;
};

}  // namespace lcdmodule
