/*
 * Maps each registry root to its own .reg file and reads or rewrites that file. Load parses the
 * whole file into the caller's tree on every call. Update takes the root's lock file in the same
 * folder and loads a fresh tree under it. It then runs the caller's change and writes the
 * formatted text back atomically, only when the change succeeded and reported a change. Failures
 * go to platform::Diagnose and become LONG error codes.
 */
#include "platform/registry/internal/RegistryStore.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Diagnostics.h"
#include "platform/file/AtomicFile.h"
#include "platform/file/FileLock.h"
#include "platform/file/Xdg.h"
#include "platform/registry/internal/RegistryFile.h"

namespace registry {
namespace {

const char* Title(Root root) {
  switch (root) {
    case Root::kClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case Root::kCurrentUser:
      return "HKEY_CURRENT_USER";
    case Root::kLocalMachine:
      return "HKEY_LOCAL_MACHINE";
  }
  return "";
}

// The lock sits beside the root's file, so ".../HKEY_CURRENT_USER.reg" gives
// ".../HKEY_CURRENT_USER.lock".
std::filesystem::path LockOf(Root root) {
  std::filesystem::path lock = RegistryStore::FileOf(root);
  lock.replace_extension(".lock");
  return lock;
}

void Report(const std::filesystem::path& path, const char* what, int error) {
  platform::Diagnose("registry: %s: %s: %s", path.c_str(), what, std::strerror(error));
}

}  // namespace

// The '/' binds before the conditional, so only the other roots get the extra "varnex" folder.
// HKEY_LOCAL_MACHINE lives in DataHome()/varnex/registry/HKEY_LOCAL_MACHINE.reg, the current user
// in SettingsHome()/registry/HKEY_CURRENT_USER.reg.
std::filesystem::path RegistryStore::FileOf(Root root) {
  const std::filesystem::path base =
      root == Root::kCurrentUser ? file::SettingsHome() : file::DataHome() / "varnex";
  return base / "registry" / (std::string(Title(root)) + ".reg");
}

LONG RegistryStore::Load(Root root, RegistryKey& tree) {
  const std::filesystem::path path = FileOf(root);
  std::string text;
  int error = 0;
  switch (file::ReadWholeFile(path, text, error)) {
    case file::ReadResult::kMissing:
      return ERROR_SUCCESS;
    case file::ReadResult::kFailed:
      Report(path, "cannot read", error);
      return ERROR_CANTREAD;
    case file::ReadResult::kRead:
      break;
  }
  // Update also stops on this error, so a change never overwrites text the parser refused.
  if (auto fault = ParseRegistryFile(text, tree)) {
    platform::Diagnose("registry: %s:%d: damaged: %s (the file is left as it is)", path.c_str(),
                       fault->line, fault->message.c_str());
    return ERROR_BADDB;
  }
  return ERROR_SUCCESS;
}

LONG RegistryStore::Update(Root root, const Change& change) {
  const std::filesystem::path path = FileOf(root);
  std::error_code ec;
  // The folder must exist before the lock file can be created in it; a failure here surfaces as
  // the lock or write error instead.
  std::filesystem::create_directories(path.parent_path(), ec);
  int error = 0;
  auto lock = file::FileLock::Acquire(LockOf(root), error);
  if (!lock) {
    Report(LockOf(root), "cannot lock", error);
    return ERROR_CANTOPEN;
  }
  // The tree is read only once the lock is held, so the change sees every write another process
  // finished before this one.
  RegistryKey tree("");
  if (const LONG loaded = Load(root, tree); loaded != ERROR_SUCCESS) {
    return loaded;
  }
  bool changed = false;
  const LONG result = change(tree, changed);
  // A failed change or an unchanged tree leaves the file as it is.
  if (result != ERROR_SUCCESS || !changed) {
    return result;
  }
  if (!file::ReplaceFileAtomically(path, FormatRegistryFile(tree, Title(root)), error)) {
    Report(path, "cannot write", error);
    return ERROR_CANTWRITE;
  }
  return ERROR_SUCCESS;
}

}  // namespace registry
