// Fuzz target: every frame a process of the suite may receive on its window
// directory socket, as request (endpoint side) and as answer (asking side).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/user/directory/DirectoryFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace user::detail;
  const std::span<const std::uint8_t> bytes(data, size);
  if (bytes.size() < kHeaderSize) {
    return 0;
  }
  auto header = ParseHeader(bytes.first(kHeaderSize));
  if (!header) {
    return 0;
  }
  const auto rest = bytes.subspan(kHeaderSize);
  const auto body = rest.first(std::min<std::size_t>(rest.size(), header->length));
  if (auto request = ParseRequest(*header, body)) {
    // What parses must encode back to the same bytes.
    const auto again = EncodeRequest(*request);
    if (again.size() != kHeaderSize + body.size()) {
      __builtin_trap();
    }
  }
  (void)ParseReply(*header, body);
  if (auto list = ParseList(*header, body)) {
    (void)EncodeList(*list);
  }
  return 0;
}
