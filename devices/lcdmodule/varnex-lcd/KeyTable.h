#pragma once
// The remote control on the keyboard: which terminal key sends which RC5
// command (the usual RC5 numbers for a TV set's remote), and the keys that
// work the module itself.

#include <span>
#include <string>
#include <string_view>

namespace lcdmodule {

enum class ModuleAction { kNone, kPlugOrUnplug, kQuit };

struct KeyBinding {
  std::string_view key;      // as KeyDecoder names it
  std::string_view meaning;  // for the help text
  int command;               // RC5 command 0..127, or -1 for a module key
  ModuleAction action;
};

std::span<const KeyBinding> KeyBindings();

// The binding of a key name, or nullptr.
const KeyBinding* FindKeyBinding(std::string_view key);

// The table as `--help` prints it.
std::string KeyTableText();

}  // namespace lcdmodule
