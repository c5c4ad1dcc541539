/*
 * Implements the display lock's file on POSIX descriptors. An exclusive writer opens without
 * truncating, takes an open-file-description write lock on the whole file without waiting, and
 * only then empties the file; a shared reader opens read-only and takes no lock. Both go through
 * OpenRegular, which refuses anything but a regular file, and FromErrno turns errno values into
 * ERROR_* codes. The object owns one descriptor and closes it on Close, destruction or
 * reassignment, which releases the lock. IsHeldByWriter uses a separate descriptor to ask the
 * kernel whether a conflicting write lock exists.
 */
#include "platform/file/SharedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace file {
namespace {

// An errno not listed here yields the caller's fallback, so each operation picks its own generic
// code: ERROR_ACCESS_DENIED for opens, ERROR_CANTREAD or ERROR_CANTWRITE for reads and writes.
LONG FromErrno(int error, LONG fallback) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case ENXIO:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return fallback;
  }
}

// Opens without blocking (a FIFO planted in place of the file must not hang
// the opener) and accepts only regular files.
int OpenRegular(const char* path, int flags, LONG* error) {
  const int fd = ::open(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    *error = FromErrno(errno, ERROR_ACCESS_DENIED);
    return -1;
  }
  struct stat st {};
  // fstat on the opened descriptor checks the very file that was opened, not whatever the path
  // names at a later moment.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    *error = ERROR_ACCESS_DENIED;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  *error = ERROR_SUCCESS;
  return fd;
}

struct flock WholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
  lock.l_pid = 0;  // required by open-file-description locks
  return lock;
}

}  // namespace

SharedFile::~SharedFile() {
  Close();
}

// The moved-from object is left holding -1, so its destructor closes nothing and the lock stays
// with the new owner.
SharedFile::SharedFile(SharedFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

SharedFile& SharedFile::operator=(SharedFile&& other) noexcept {
  if (this != &other) {
    Close();
    m_fd = std::exchange(other.m_fd, -1);
  }
  return *this;
}

LONG SharedFile::Open(const char* path, Access access) {
  Close();
  if (path == nullptr || path[0] == '\0') {
    return ERROR_PATH_NOT_FOUND;
  }
  LONG error = ERROR_SUCCESS;
  if (access == Access::kSharedReader) {
    m_fd = OpenRegular(path, O_RDONLY, &error);
    return error;
  }

  // 1. Open for writing without truncating: a refused opener must leave the
  //    holder's record as it is.
  const int fd = OpenRegular(path, O_WRONLY | O_CREAT, &error);
  if (fd < 0) {
    return error;
  }
  // 2. Take the hold. A conflict means another opener is the writer.
  struct flock lock = WholeFile(F_WRLCK);
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    const int cause = errno;
    ::close(fd);
    // A conflicting lock that is already held is reported as EAGAIN or EACCES; any other failure
    // becomes an ordinary error code.
    return (cause == EAGAIN || cause == EACCES) ? ERROR_SHARING_VIOLATION
                                                : FromErrno(cause, ERROR_ACCESS_DENIED);
  }
  // 3. Only now, as the one writer, empty the file.
  if (::ftruncate(fd, 0) != 0) {
    const int cause = errno;
    ::close(fd);
    return FromErrno(cause, ERROR_CANTWRITE);
  }
  m_fd = fd;
  return ERROR_SUCCESS;
}

LONG SharedFile::Read(void* buffer, DWORD count, DWORD* read) {
  if (read != nullptr) {
    *read = 0;
  }
  if (m_fd < 0) {
    return ERROR_INVALID_HANDLE;
  }
  if (buffer == nullptr && count > 0) {
    return ERROR_INVALID_PARAMETER;
  }
  DWORD done = 0;
  // The loop keeps reading until it has count bytes or reaches the end of the file, so a short
  // read from the kernel is never passed on as a short result.
  while (done < count) {
    const ssize_t n = ::read(m_fd, static_cast<char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      return FromErrno(errno, ERROR_CANTREAD);
    }
    if (n == 0) {
      break;
    }
    done += static_cast<DWORD>(n);
  }
  if (read != nullptr) {
    *read = done;
  }
  return ERROR_SUCCESS;
}

LONG SharedFile::Write(const void* data, DWORD count) {
  if (m_fd < 0) {
    return ERROR_INVALID_HANDLE;
  }
  if (data == nullptr && count > 0) {
    return ERROR_INVALID_PARAMETER;
  }
  DWORD done = 0;
  while (done < count) {
    const ssize_t n = ::write(m_fd, static_cast<const char*>(data) + done, count - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      return FromErrno(errno, ERROR_CANTWRITE);
    }
    if (n == 0) {
      return ERROR_CANTWRITE;
    }
    done += static_cast<DWORD>(n);
  }
  return ERROR_SUCCESS;
}

void SharedFile::Close() {
  if (m_fd >= 0) {
    ::close(m_fd);  // ends the hold with the open file description
    m_fd = -1;
  }
}

bool IsHeldByWriter(const char* path) {
  LONG error = ERROR_SUCCESS;
  const int fd = OpenRegular(path, O_RDONLY, &error);
  if (fd < 0) {
    return false;
  }
  struct flock probe = WholeFile(F_WRLCK);
  // F_OFD_GETLK sets l_type to F_UNLCK when no lock would conflict with a write lock on the whole
  // file; any other value means a writer holds the file.
  const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

}  // namespace file
