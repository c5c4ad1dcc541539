#pragma once
// Keyboard input without line editing or echo, so each key reaches the module
// at once. Ctrl-C still raises SIGINT. The terminal's settings come back on
// destruction.

#include <termios.h>

namespace lcdmodule {

class RawTerminal {
 public:
  explicit RawTerminal(int fd);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  bool IsActive() const { return m_active; }

 private:
  int m_fd;
  bool m_active = false;
  termios m_saved{};
};

}  // namespace lcdmodule
