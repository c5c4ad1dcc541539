// Any bytes as one of the desktop's association files (globs2, aliases,
// subclasses, mimeapps.list, mimeinfo.cache, a desktop entry and its Exec
// line): the readers must not crash, a type's kinds end, and a command they
// make reads back with the Exec line's program as its first word.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/registry/internal/DesktopApplications.h"
#include "platform/registry/internal/DesktopClasses.h"
#include "platform/registry/internal/DesktopEntry.h"
#include "platform/registry/internal/MimeTypeTree.h"
#include "platform/shell/internal/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace registry::detail;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  MimeTypeInGlobs(text, ".mp3");

  MimeTypeTree tree;
  tree.AddAliases(text);
  tree.AddParents(text);
  const auto kinds = tree.TypeAndAncestors("audio/mpeg");
  if (kinds.empty() || kinds.size() > 64) std::abort();
  const TypeMatch matches = [&](std::string_view type) { return tree.Canonical(type) == kinds[0]; };
  for (const char* group : {"[Default Applications]", "[Removed Associations]", "[MIME Cache]"}) {
    for (const std::string& id : IdsInGroup(text, group, matches)) {
      if (id.empty() || id.find(';') != std::string::npos) std::abort();
    }
  }

  const DesktopEntry entry = ReadDesktopEntry(text);
  for (const std::string& exec : {std::string(text), entry.exec.value_or("")}) {
    const auto command = CommandOfDesktopExec(exec, entry, "/usr/share/applications/x.desktop");
    if (!command) continue;
    const auto words = shell::SplitCommandLine(*command);
    const auto arguments = SplitExecArguments(UnescapeStringValue(exec));
    if (words.empty() || !arguments || words.front() != arguments->front()) std::abort();
    // Only a program whose own first character must be quoted opens the
    // command with a quote.
    const bool plainStart =
        std::string_view(" \t\"\\").find(arguments->front().front()) == std::string_view::npos;
    if (command->front() == '"' && plainStart) std::abort();
  }
  return 0;
}
