#include "platform/file/EarlierSettings.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/Diagnostics.h"
#include "platform/file/UniqueFd.h"

namespace file {
namespace {

// The files the suite's programs keep in the application-data folder.
constexpr const char* kSettingsFiles[] = {"Varnex.ini", "VarnexRemote.ini", "Varnex.lck"};

constexpr char kMarker[] = ".earlier-settings-moved";

enum class Moved { kMoved, kAbsent, kKeptBoth, kRelativeLink, kFailed };

// A symbolic link with a relative target would point elsewhere from its new
// folder (a link kept by a dotfile manager, say), so it is not moved.
bool IsRelativeLink(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
  return !ec && target.is_relative();
}

// Renames without ever replacing `to`. File systems without the no-replace
// rename get a hard link and an unlink, which cannot replace either.
Moved MoveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                    int& error) {
  if (IsRelativeLink(from)) {
    return Moved::kRelativeLink;
  }
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return Moved::kMoved;
  }
  error = errno;
  if (error == EINVAL || error == ENOSYS) {
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      return Moved::kMoved;
    }
    error = errno;
  }
  if (error == ENOENT) {
    return Moved::kAbsent;  // never there, or another process moved it first
  }
  return error == EEXIST ? Moved::kKeptBoth : Moved::kFailed;
}

bool WriteMarker(const std::filesystem::path& marker, const std::filesystem::path& from) {
  const std::string text =
      "Settings files of earlier versions were moved here from " + from.string() + ".\n";
  UniqueFd fd(::open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd) {
    const ssize_t written = ::write(fd.Get(), text.data(), text.size());
    if (written == static_cast<ssize_t>(text.size())) {
      return true;
    }
    if (written >= 0) {
      errno = ENOSPC;
    }
  }
  platform::Diagnose("settings: %s: cannot write: %s", marker.c_str(), std::strerror(errno));
  return false;
}

}  // namespace

bool MoveEarlierSettings(const std::filesystem::path& from, const std::filesystem::path& to) {
  const std::filesystem::path marker = to / kMarker;
  struct stat st {};
  if (::lstat(marker.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    return true;
  }
  bool allMoved = true;
  for (const char* name : kSettingsFiles) {
    const std::filesystem::path oldPath = from / name;
    const std::filesystem::path newPath = to / name;
    int error = 0;
    switch (MoveNoReplace(oldPath, newPath, error)) {
      case Moved::kMoved:
      case Moved::kAbsent:
        break;
      case Moved::kKeptBoth:
        platform::Diagnose("settings: %s is used; the earlier %s is left where it is",
                           newPath.c_str(), oldPath.c_str());
        break;
      case Moved::kRelativeLink:
        platform::Diagnose(
            "settings: %s is a relative symbolic link; it stays where it is, "
            "move it into %s by hand",
            oldPath.c_str(), to.c_str());
        allMoved = false;
        break;
      case Moved::kFailed:
        platform::Diagnose("settings: cannot move %s to %s: %s; it stays where it is",
                           oldPath.c_str(), newPath.c_str(), std::strerror(error));
        allMoved = false;
        break;
    }
  }
  return allMoved && WriteMarker(marker, from);
}

}  // namespace file
