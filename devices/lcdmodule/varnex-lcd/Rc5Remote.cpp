/*
 * Makes RC5 codes with the fixed address; each call records the command and time that
 * KeyboardPress compares against.
 */
#include "devices/lcdmodule/varnex-lcd/Rc5Remote.h"

namespace lcdmodule {

Rc5Code Rc5Remote::Press(std::uint8_t command) {
  m_toggle = !m_toggle;
  m_lastCommand = command;
  m_lastTime = Clock::now();
  return Rc5Code{m_address, command, m_toggle};
}

Rc5Code Rc5Remote::KeyboardPress(std::uint8_t command, Clock::time_point now) {
  // The first keyboard press always flips, since -1 never equals a byte command.
  if (command != m_lastCommand || now - m_lastTime > kHeldRepeat) {
    m_toggle = !m_toggle;
  }
  m_lastCommand = command;
  m_lastTime = now;
  return Rc5Code{m_address, command, m_toggle};
}

}  // namespace lcdmodule
