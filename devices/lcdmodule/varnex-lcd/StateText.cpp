/*
 * Builds the answer to `ctl state` from the module's modes, port value, LEDs, both halves'
 * registers and the visible glass, in a fixed line order; `plugged` and `handles` come from the
 * caller.
 */
#include "devices/lcdmodule/varnex-lcd/StateText.h"

#include <cstdio>

namespace lcdmodule {
namespace {

const char* OnOff(bool on) {
  return on ? "on" : "off";
}

std::string HalfLine(const char* name, const Ks0108& half) {
  // snprintf never writes past the buffer; a longer line would be cut short.
  char line[96];
  std::snprintf(line, sizeof(line), "%s display %s start %d page %d column %d\n", name,
                OnOff(half.IsDisplayOn()), half.StartLine(), half.Page(), half.Column());
  return line;
}

}  // namespace

std::string StateText(const LcdModule& module, bool plugged, std::size_t handles) {
  std::string text;
  text += std::string("plugged ") + (plugged ? "yes" : "no") + "\n";
  text += "handles " + std::to_string(handles) + "\n";
  text += std::string("iic ") + OnOff(module.InIicMode()) + "\n";
  text += std::string("lcd ") + OnOff(module.InLcdMode()) + "\n";
  text += std::string("rc5 ") + OnOff(module.InRc5Mode()) + "\n";
  char port[16];
  // %02x pads to two hex digits, as in "port 0x05".
  std::snprintf(port, sizeof(port), "port 0x%02x\n", module.PortValue());
  text += port;
  text += "leds";
  for (bool lit : module.Leds()) {
    text += lit ? " 1" : " 0";
  }
  text += "\n";
  text += HalfLine("left", module.half(Half::kLeft));
  text += HalfLine("right", module.half(Half::kRight));
  text += "screen\n";
  text += module.VisibleGlass().ToText();
  return text;
}

}  // namespace lcdmodule
