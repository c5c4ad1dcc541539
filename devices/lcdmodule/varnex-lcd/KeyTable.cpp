/*
 * Holds the fixed table from KeyDecoder's key names to RC5 commands or module actions, and serves
 * it three ways: as a span, as a lookup by name and as aligned help text. The table's order is the
 * order in which the help lists the keys.
 */
#include "devices/lcdmodule/varnex-lcd/KeyTable.h"

#include <cstdio>

namespace lcdmodule {
namespace {

// Key names are case sensitive: "p" is standby, while "P" is unbound. Module keys carry command
// -1, which KeyTableText uses to leave out the RC5 column.
constexpr KeyBinding kBindings[] = {
    {"0", "digit 0", 0, ModuleAction::kNone},
    {"1", "digit 1", 1, ModuleAction::kNone},
    {"2", "digit 2", 2, ModuleAction::kNone},
    {"3", "digit 3", 3, ModuleAction::kNone},
    {"4", "digit 4", 4, ModuleAction::kNone},
    {"5", "digit 5", 5, ModuleAction::kNone},
    {"6", "digit 6", 6, ModuleAction::kNone},
    {"7", "digit 7", 7, ModuleAction::kNone},
    {"8", "digit 8", 8, ModuleAction::kNone},
    {"9", "digit 9", 9, ModuleAction::kNone},
    {"p", "standby", 12, ModuleAction::kNone},
    {"m", "mute", 13, ModuleAction::kNone},
    {"i", "info", 15, ModuleAction::kNone},
    {"+", "volume up", 16, ModuleAction::kNone},
    {"-", "volume down", 17, ModuleAction::kNone},
    {"PageUp", "program up", 32, ModuleAction::kNone},
    {"PageDown", "program down", 33, ModuleAction::kNone},
    {"Backspace", "back", 34, ModuleAction::kNone},
    {"Space", "pause", 48, ModuleAction::kNone},
    {"r", "rewind", 50, ModuleAction::kNone},
    {"f", "fast forward", 52, ModuleAction::kNone},
    {"x", "play", 53, ModuleAction::kNone},
    {"s", "stop", 54, ModuleAction::kNone},
    {"c", "record", 55, ModuleAction::kNone},
    {"Up", "up", 80, ModuleAction::kNone},
    {"Down", "down", 81, ModuleAction::kNone},
    {"Tab", "menu", 82, ModuleAction::kNone},
    {"Left", "left", 85, ModuleAction::kNone},
    {"Right", "right", 86, ModuleAction::kNone},
    {"Enter", "OK", 87, ModuleAction::kNone},
    {"u", "unplug the module / plug it in again", -1, ModuleAction::kPlugOrUnplug},
    {"q", "quit the module", -1, ModuleAction::kQuit},
};

}  // namespace

std::span<const KeyBinding> KeyBindings() {
  return kBindings;
}

// Linear search over the whole table: the first entry with an equal name wins, and an unknown name
// gives nullptr.
const KeyBinding* FindKeyBinding(std::string_view key) {
  for (const KeyBinding& binding : kBindings) {
    if (binding.key == key) {
      return &binding;
    }
  }
  return nullptr;
}

std::string KeyTableText() {
  std::string text;
  char line[128];
  for (const KeyBinding& binding : kBindings) {
    if (binding.command >= 0) {
      // The ".*" precision takes each string_view's length, since a view need not end in a NUL;
      // "Up" becomes "  Up         RC5  80  up".
      std::snprintf(line, sizeof(line), "  %-10.*s RC5 %3d  %.*s\n",
                    static_cast<int>(binding.key.size()), binding.key.data(), binding.command,
                    static_cast<int>(binding.meaning.size()), binding.meaning.data());
    } else {
      // Ten spaces take the width of " RC5 %3d  ", so the meanings of module keys line up with the
      // others.
      std::snprintf(line, sizeof(line), "  %-10.*s          %.*s\n",
                    static_cast<int>(binding.key.size()), binding.key.data(),
                    static_cast<int>(binding.meaning.size()), binding.meaning.data());
    }
    text += line;
  }
  return text;
}

}  // namespace lcdmodule
