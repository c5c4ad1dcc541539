#pragma once
// Turns the bytes a terminal sends in raw mode into key names: printable
// characters as themselves, "Space", "Enter", "Tab", "Backspace", "Esc", and
// the cursor keys of the usual escape sequences ("Up", "Down", "Left",
// "Right", "PageUp", "PageDown", "Home", "End"). Sequences it does not know
// are dropped whole.

#include <string>
#include <string_view>
#include <vector>

namespace lcdmodule {

class KeyDecoder {
 public:
  // The keys completed by `bytes`; an escape sequence cut at the end is kept
  // for the next call, a lone escape at the end is the Esc key.
  std::vector<std::string> Feed(std::string_view bytes);

 private:
  std::string m_pending;
};

}  // namespace lcdmodule
