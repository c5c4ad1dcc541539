/*
 * Reads a whole file through one descriptor, and replaces a file by writing a sibling temporary
 * file, syncing it and renaming it over the target. WriteTarget resolves a symbolic link first, so
 * the rename lands on the link's target and the link itself stays. WriteAll loops over short and
 * interrupted writes. Every failure after the temporary file is opened unlinks it, which leaves
 * the target as it was.
 */
#include "platform/file/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/file/UniqueFd.h"

namespace file {
namespace {

using Fd = UniqueFd;

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    // A short write returns fewer bytes than were asked for. Dropping that prefix and looping
    // writes the rest; for example, 10000 bytes may go out as 8192 and then 1808.
    content.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The file a write really lands on: the target of a symbolic link, so the
// link itself survives the rename.
std::filesystem::path WriteTarget(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // realpath follows the whole chain of links. If it fails, the link's own path is returned, and
    // the later rename then replaces the link itself.
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) {
      return resolved;
    }
  }
  return path;
}

}  // namespace

ReadResult ReadWholeFile(const std::filesystem::path& path, std::string& content, int& error) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    error = errno;
    return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  }
  content.clear();
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      error = errno;
      return ReadResult::kFailed;
    }
    if (n == 0) {
      return ReadResult::kRead;
    }
    content.append(buffer, static_cast<size_t>(n));
  }
}

bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view content,
                           int& error) {
  const std::filesystem::path target = WriteTarget(path);
  std::filesystem::path temp = target;
  temp += ".tmp";

  mode_t mode = 0644;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    // Only the permission, setuid, setgid and sticky bits are kept, and the file-type bits are
    // dropped; for example, 0100640 becomes 0640.
    mode = st.st_mode & 07777;
  }
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (fd.Get() < 0) {
    error = errno;
    return false;
  }
  if (::fchmod(fd.Get(), mode) != 0 || !WriteAll(fd.Get(), content) || ::fsync(fd.Get()) != 0) {
    error = errno;
    ::unlink(temp.c_str());
    return false;
  }
  if (::close(fd.Release()) != 0) {
    error = errno;
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    error = errno;
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable, so a crash cannot bring the old file back
  // after a writer was told it succeeded.
  Fd dir(::open(target.parent_path().empty() ? "." : target.parent_path().c_str(),
                O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) {
    ::fsync(dir.Get());
  }
  return true;
}

}  // namespace file
