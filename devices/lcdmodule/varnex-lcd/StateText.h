#pragma once
// The module's state as `varnex-lcd ctl state` prints it: one "name value"
// line per item, then "screen" and the glass as 64 lines of 128 '#'/'.' in
// device orientation.
//
//   plugged yes
//   handles 1
//   iic on
//   lcd on
//   rc5 on
//   port 0xdf
//   leds 1 0 0 0 0          (LED 1 first, 1 = lit)
//   left display on start 0 page 2 column 11
//   right display on start 0 page 0 column 0
//   screen
//   ################........ (64 lines)

#include <cstddef>
#include <string>

#include "devices/lcdmodule/LcdModule.h"

namespace lcdmodule {

std::string StateText(const LcdModule& module, bool plugged, std::size_t handles);

}  // namespace lcdmodule
