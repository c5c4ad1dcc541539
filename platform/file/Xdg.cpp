/*
 * Resolves the XDG base folders from the environment. A variable is used only when it holds an
 * absolute path; otherwise the home folder is the fallback, or / when HOME is also unset or
 * relative. The runtime folder is the only one that is created and checked: it must be a directory
 * owned by the current user, with no group or other permission bits.
 */
#include "platform/file/Xdg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace file {
namespace {

std::optional<std::filesystem::path> AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') {
    return std::nullopt;
  }
  return std::filesystem::path(value);
}

std::filesystem::path Home() {
  if (auto home = AbsoluteEnv("HOME")) {
    return *home;
  }
  return std::filesystem::path("/");
}

// Creates `dir` (and its parents) and makes sure it is ours and private.
bool MakePrivateDir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  struct stat st {};
  // lstat is used instead of stat, so a symbolic link placed at the path is refused rather than
  // followed.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    return false;
  }
  if ((st.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    return false;
  }
  return true;
}

}  // namespace

std::filesystem::path ConfigHome() {
  return AbsoluteEnv("XDG_CONFIG_HOME").value_or(Home() / ".config");
}

std::filesystem::path SettingsHome() {
  return ConfigHome() / "varnex";
}

std::filesystem::path DataHome() {
  return AbsoluteEnv("XDG_DATA_HOME").value_or(Home() / ".local" / "share");
}

std::filesystem::path RuntimeDir() {
  if (auto runtime = AbsoluteEnv("XDG_RUNTIME_DIR")) {
    auto dir = *runtime / "varnex";
    if (MakePrivateDir(dir)) {
      return dir;
    }
  }
  auto dir = std::filesystem::path("/tmp") / ("varnex-" + std::to_string(::getuid()));
  if (MakePrivateDir(dir)) {
    return dir;
  }
  return {};
}

}  // namespace file
