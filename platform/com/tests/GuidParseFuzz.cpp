// Fuzz target: identifier text as found in registry values and program
// arguments. Parsing never crashes, and whatever parses formats back to
// text that parses to the same identifier.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/com/Com.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<com::GUID> guid = com::ParseGuid(text);
  if (guid) {
    const std::string formatted = com::FormatGuid(*guid);
    if (com::ParseGuid(formatted) != guid) std::abort();
  }
  // The same text as a wide string, the way CLSIDFromString receives it.
  const std::u16string wide = com::Utf16FromUtf8(text);
  com::CLSID clsid{};
  const HRESULT hr = com::CLSIDFromString(wide.c_str(), &clsid);
  if (com::SUCCEEDED(hr) && com::FormatGuid(clsid).size() != 38) std::abort();
  return 0;
}
