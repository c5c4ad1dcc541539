// Any text as a parameter string: splitting must not crash, and quoting the
// arguments it gives and splitting again must give them back unchanged.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/shell/internal/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto args = shell::SplitCommandLine(text);
  std::string joined;
  for (const auto& arg : args) {
    joined += shell::QuoteArgument(arg);
    joined += ' ';
  }
  if (shell::SplitCommandLine(joined) != args) {
    std::abort();
  }
  return 0;
}
