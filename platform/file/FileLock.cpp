#include "platform/file/FileLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace file {

std::optional<FileLock> FileLock::Acquire(const std::filesystem::path& lockPath, int& error) {
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = errno;
    return std::nullopt;
  }
  struct flock hold {};
  hold.l_type = F_WRLCK;
  hold.l_whence = SEEK_SET;
  hold.l_start = 0;
  hold.l_len = 0;
  while (::fcntl(fd, F_OFD_SETLKW, &hold) != 0) {
    if (errno != EINTR) {
      error = errno;
      ::close(fd);
      return std::nullopt;
    }
  }
  return FileLock(fd);
}

FileLock::FileLock(FileLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
    m_fd = std::exchange(other.m_fd, -1);
  }
  return *this;
}

FileLock::~FileLock() {
  // Closing the only descriptor of the open file description ends the hold.
  if (m_fd >= 0) {
    ::close(m_fd);
  }
}

}  // namespace file
