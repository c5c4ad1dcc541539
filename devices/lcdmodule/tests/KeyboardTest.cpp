// The remote control on the keyboard: terminal bytes to key names, and the
// RC5 toggle bit of presses and held keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/lcdmodule/varnex-lcd/KeyDecoder.h"
#include "devices/lcdmodule/varnex-lcd/KeyTable.h"
#include "devices/lcdmodule/varnex-lcd/Rc5Remote.h"

namespace lcdmodule {
namespace {

TEST(KeyDecoder, NamesKeys) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"digits and letters", {"12x"}, {"1", "2", "x"}},
      {"control keys", {" \r\n\t\x7f"}, {"Space", "Enter", "Enter", "Tab", "Backspace"}},
      {"arrows", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {"Up", "Down", "Right", "Left"}},
      {"application-mode arrows", {"\x1bOA\x1bOD"}, {"Up", "Left"}},
      {"pages", {"\x1b[5~\x1b[6~"}, {"PageUp", "PageDown"}},
      {"sequence cut between reads", {"\x1b[", "5", "~7"}, {"PageUp", "7"}},
      {"lone escape", {"\x1b"}, {"Esc"}},
      {"modified arrow; unknown sequence dropped whole", {"\x1b[1;5A\x1b[99~3"}, {"Up", "3"}},
      {"other control bytes dropped",
       {"\x01\x02"
        "a"},
       {"a"}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    std::vector<std::string> keys;
    for (const std::string& chunk : c.chunks) {
      for (std::string& key : decoder.Feed(chunk)) {
        keys.push_back(std::move(key));
      }
    }
    EXPECT_EQ(keys, c.keys) << c.name;
  }
}

TEST(KeyTable, EveryRemoteKeyHasItsOwnCommand) {
  std::vector<bool> used(128, false);
  for (const KeyBinding& binding : KeyBindings()) {
    ASSERT_EQ(FindKeyBinding(binding.key), &binding);
    if (binding.command >= 0) {
      ASSERT_LT(binding.command, 128) << binding.key;
      EXPECT_FALSE(used[binding.command]) << binding.key;
      used[binding.command] = true;
    }
  }
  EXPECT_EQ(FindKeyBinding("Enter")->command, 87);
  EXPECT_EQ(FindKeyBinding("7")->command, 7);
  EXPECT_EQ(FindKeyBinding("nothing"), nullptr);
}

TEST(Rc5Remote, ToggleFlipsPerPressAndStaysWhileHeld) {
  Rc5Remote remote(5);
  const auto t0 = Clock::now();
  const Rc5Code first = remote.KeyboardPress(53, t0);
  EXPECT_EQ(first.address, 5);
  EXPECT_EQ(first.command, 53);
  EXPECT_FALSE(first.toggle);
  // The terminal's auto-repeat of the same key: held, toggle kept.
  EXPECT_FALSE(remote.KeyboardPress(53, t0 + std::chrono::milliseconds(100)).toggle);
  EXPECT_FALSE(remote.KeyboardPress(53, t0 + std::chrono::milliseconds(190)).toggle);
  // Released and pressed again, or another key: a new press.
  EXPECT_TRUE(remote.KeyboardPress(53, t0 + std::chrono::milliseconds(800)).toggle);
  EXPECT_FALSE(remote.KeyboardPress(54, t0 + std::chrono::milliseconds(850)).toggle);
  // A control command is always a new press.
  EXPECT_TRUE(remote.Press(54).toggle);
  EXPECT_FALSE(remote.Press(54).toggle);
}

}  // namespace
}  // namespace lcdmodule
