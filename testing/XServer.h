#pragma once
// Test support: a private X server (Xvfb) for the tests of the desktop, on a
// display number it picks itself, and the X tools that look at it: xdotool
// to find, click and type, ImageMagick's `import` for screenshots, xwininfo
// for the window tree. While it runs, this process and every program it
// starts talk to that server (DISPLAY) and show their windows there
// (VARNEX_HEADLESS=0).

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "testing/ChildProcess.h"

namespace testing_env {

// A screenshot's pixels, 8-bit RGB.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  bool Empty() const { return width <= 0 || height <= 0; }
  // The pixel at (x, y) as 0xRRGGBB.
  std::uint32_t Pixel(int x, int y) const;
};

struct WindowGeometry {
  int x = 0;  // on the screen
  int y = 0;
  int width = 0;
  int height = 0;
};

class XServer {
 public:
  // Starts Xvfb (a 1024 × 768 screen, 24 bits) and waits for its display.
  // The server also ends when the test process does, however it ends.
  XServer();
  // Ends the server (SIGTERM, so it removes its socket and lock file).
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Running() const { return !m_display.empty(); }
  // ":N".
  const std::string& Display() const { return m_display; }

  // `xdotool ARGS` to its end: status and output.
  ProgramResult Xdotool(const std::vector<std::string>& args) const;

  // The windows whose name is exactly `name` (mapped ones only when
  // `visible`), newest last; X window ids in decimal.
  std::vector<std::string> FindWindows(const std::string& name, bool visible = true) const;
  // Waits for a visible window named `name`; its id, empty when none came.
  std::string WaitForWindow(const std::string& name,
                            std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
  // The window's rectangle on the screen (zero size when it is gone).
  WindowGeometry Geometry(const std::string& window) const;
  // The value of the window's property `name` as xprop shows it (atoms by
  // name, comma-separated); empty when the window lacks it.
  std::string Property(const std::string& window, const std::string& name) const;
  // The windows named exactly `name` inside `window` (its whole tree, as
  // a system tray holds the icons embedded in it), in decimal.
  std::vector<std::string> Descendants(const std::string& window, const std::string& name) const;

  // What `window` shows now (empty when it cannot be read).
  Screenshot Shoot(const std::string& window) const;
  // The same into a PNG file.
  bool ShootPng(const std::string& window, const std::string& path) const;

  // A left click (or `count` of them in quick succession) at (x, y) of
  // `window`, through the server's input extension as a person's mouse.
  bool Click(const std::string& window, int x, int y, int count = 1) const;

 private:
  std::unique_ptr<ChildProcess> m_server;
  std::string m_display;
  std::string m_shots;  // a folder for screenshots
};

}  // namespace testing_env
