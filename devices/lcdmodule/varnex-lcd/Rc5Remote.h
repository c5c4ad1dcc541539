#pragma once
// The remote control's side of RC5: a fixed address (system number), and a
// toggle bit that flips with every new key press but stays while a key is
// held (a held key repeats its code about every 114 ms).

#include <chrono>
#include <cstdint>

#include "devices/lcdmodule/internal/Rc5Report.h"
#include "devices/lcdmodule/varnex-lcd/EventLoop.h"

namespace lcdmodule {

class Rc5Remote {
 public:
  explicit Rc5Remote(std::uint8_t address) : m_address(address) {}

  // A new press of `command`: the toggle flips.
  Rc5Code Press(std::uint8_t command);
  // A key of the terminal: the same command again within the repeat time is
  // the key held down (the terminal's auto-repeat), with the toggle kept.
  Rc5Code KeyboardPress(std::uint8_t command, Clock::time_point now);

 private:
  static constexpr auto kHeldRepeat = std::chrono::milliseconds(200);

  std::uint8_t m_address;
  bool m_toggle = true;  // the first press goes out with the toggle clear
  int m_lastCommand = -1;
  Clock::time_point m_lastTime{};
};

}  // namespace lcdmodule
