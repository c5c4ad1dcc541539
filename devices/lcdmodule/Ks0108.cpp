#include "devices/lcdmodule/Ks0108.h"

namespace lcdmodule {

void Ks0108::Command(std::uint8_t command) {
  // The write instructions, told apart by their high bits:
  // 0011111d display on/off, 01cccccc column, 10111ppp page, 11llllll start line.
  if ((command & 0xFE) == 0x3E) {
    m_displayOn = (command & 0x01) != 0;
  } else if ((command & 0xC0) == 0x40) {
    m_column = command & 0x3F;
  } else if ((command & 0xF8) == 0xB8) {
    m_page = command & 0x07;
  } else if ((command & 0xC0) == 0xC0) {
    m_startLine = command & 0x3F;
  }
}

void Ks0108::Data(std::uint8_t value) {
  m_memory[m_page][m_column] = value;
  m_column = (m_column + 1) % kHalfColumns;
}

void Ks0108::Reset() {
  m_displayOn = false;
  m_startLine = 0;
}

bool Ks0108::Lit(int c, int y) const {
  if (!m_displayOn || c < 0 || c >= kHalfColumns || y < 0 || y >= kPages * 8) {
    return false;
  }
  const int line = (y + m_startLine) % (kPages * 8);
  return ((m_memory[line / 8][c] >> (line % 8)) & 1) != 0;
}

}  // namespace lcdmodule
