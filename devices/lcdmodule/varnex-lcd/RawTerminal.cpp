/*
 * Switches a terminal to unbuffered input without echo, one byte at a time, and puts the saved
 * settings back only if the switch succeeded.
 */
#include "devices/lcdmodule/varnex-lcd/RawTerminal.h"

#include <unistd.h>

namespace lcdmodule {

RawTerminal::RawTerminal(int fd) : m_fd(fd) {
  if (::isatty(fd) == 0 || ::tcgetattr(fd, &m_saved) != 0) {
    return;
  }
  termios raw = m_saved;
  raw.c_lflag &= ~(ICANON | ECHO);
  // With ICRNL off, Enter arrives as '\r'; with IXON off, Ctrl-S and Ctrl-Q reach the program.
  raw.c_iflag &= ~(ICRNL | IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  m_active = ::tcsetattr(fd, TCSANOW, &raw) == 0;
}

RawTerminal::~RawTerminal() {
  if (m_active) {
    ::tcsetattr(m_fd, TCSANOW, &m_saved);
  }
}

}  // namespace lcdmodule
