#pragma once
// Where each registry root lives and how it is read and changed: every
// operation reads the root's file afresh; a change runs under the root's lock
// file and replaces the file atomically, so concurrent writers in any number
// of processes serialise and none loses another's change.

#include <filesystem>
#include <functional>

#include "platform/Types.h"
#include "platform/registry/internal/RegistryKey.h"

namespace registry {

enum class Root { kClassesRoot, kCurrentUser, kLocalMachine };

class RegistryStore {
 public:
  // The file that holds `root`.
  static std::filesystem::path FileOf(Root root);

  // Reads `root` into `tree` (a missing file is an empty root).
  // ERROR_BADDB for a damaged file, ERROR_CANTREAD when it cannot be read.
  static LONG Load(Root root, RegistryKey& tree);

  // Runs `change` on the current content of `root` under the root's lock and,
  // when it returns ERROR_SUCCESS with `changed` set, writes the result back.
  // Returns the change's result, or the storage error.
  using Change = std::function<LONG(RegistryKey& tree, bool& changed)>;
  static LONG Update(Root root, const Change& change);
};

}  // namespace registry
