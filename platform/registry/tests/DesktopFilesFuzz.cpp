// Any bytes as one of the desktop's association files (globs2,
// mimeapps.list, a desktop entry and its Exec line): the readers must not
// crash, and a command they make names its program quoted first.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/registry/internal/DesktopClasses.h"
#include "platform/registry/internal/DesktopEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  registry::detail::MimeTypeInGlobs(text, ".mp3");
  registry::detail::DefaultApplications(text, "audio/mpeg");
  const auto entry = registry::detail::ReadDesktopEntry(text);
  for (const std::string& exec : {std::string(text), entry.exec.value_or("")}) {
    const auto command = registry::detail::CommandOfDesktopExec(exec);
    if (command && (command->size() < 3 || command->front() != '"')) std::abort();
  }
  return 0;
}
