// Fuzz target: the holder-record reader takes whatever bytes another program
// left in the lock file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "arbiter/internal/HolderRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto holder = arbiter::ReadHolderRecord(bytes);
  if (holder) {
    // Fields never hold the separators, never exceed what was read, and a
    // record written from them reads back the same.
    const std::size_t limit = std::min(size, arbiter::kMaxRecordText);
    if (holder->windowClass.size() + holder->windowCaption.size() + 1 > limit ||
        holder->windowClass.find_first_of(std::string_view("\t\0", 2)) != std::string::npos ||
        holder->windowCaption.find_first_of(std::string_view("\t\0", 2)) != std::string::npos) {
      std::abort();
    }
    const auto again = arbiter::FormatHolderRecord(holder->windowClass, holder->windowCaption, "");
    if (!again) {
      std::abort();
    }
    const auto back = arbiter::ReadHolderRecord(*again);
    if (!back || back->windowClass != holder->windowClass ||
        back->windowCaption != holder->windowCaption) {
      std::abort();
    }
  }
  return 0;
}
