/*
 * Opens or creates the lock file and blocks until an exclusive whole-file lock is granted,
 * retrying whenever a signal interrupts the wait. The returned FileLock owns the descriptor, so
 * the lock lasts as long as that object does.
 */
#include "platform/file/FileLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace file {

std::optional<FileLock> FileLock::Acquire(const std::filesystem::path& lockPath, int& error) {
  UniqueFd fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!fd) {
    error = errno;
    return std::nullopt;
  }
  struct flock hold {};
  hold.l_type = F_WRLCK;
  hold.l_whence = SEEK_SET;
  hold.l_start = 0;
  hold.l_len = 0;
  while (::fcntl(fd.Get(), F_OFD_SETLKW, &hold) != 0) {
    if (errno != EINTR) {
      error = errno;
      return std::nullopt;
    }
  }
  return FileLock(std::move(fd));
}

}  // namespace file
