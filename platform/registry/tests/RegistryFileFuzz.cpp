// Any bytes as a registry root's file: the reader must not crash, and what it
// accepts must format and read back to the same tree.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/registry/internal/RegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  registry::RegistryKey root("");
  if (registry::ParseRegistryFile(text, root)) {
    return 0;
  }
  const std::string formatted = registry::FormatRegistryFile(root, "fuzz");
  registry::RegistryKey again("");
  if (registry::ParseRegistryFile(formatted, again) || !(again == root) ||
      registry::FormatRegistryFile(again, "fuzz") != formatted) {
    std::abort();
  }
  return 0;
}
