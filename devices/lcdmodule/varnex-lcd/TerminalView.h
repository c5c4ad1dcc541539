#pragma once
// The live terminal view: the glass as the module is mounted (turned by 180°
// from the device orientation), drawn with block characters, two pixel rows
// per character cell, in a frame; below it the five LEDs and a status line.

#include <array>
#include <string>

#include "devices/lcdmodule/Glass.h"
#include "devices/lcdmodule/LcdModule.h"

namespace lcdmodule {

class TerminalView {
 public:
  // The picture as lines of UTF-8 text without escape sequences: the frame
  // (34 lines of 130 columns), the LED line and `status`.
  static std::string Render(const Glass& glass, const std::array<bool, kLedCount>& leds,
                            const std::string& status);

  explicit TerminalView(int fd) : m_fd(fd) {}
  ~TerminalView() { End(); }
  TerminalView(const TerminalView&) = delete;
  TerminalView& operator=(const TerminalView&) = delete;

  // Switches to the terminal's alternate screen and hides the cursor.
  void Begin();
  // Gives the terminal back as it was.
  void End();
  // Draws `text` from the top left corner, clearing what the last drawing
  // left beyond it.
  void Draw(const std::string& text);

 private:
  void Write(const std::string& bytes);

  int m_fd;
  bool m_begun = false;
};

}  // namespace lcdmodule
