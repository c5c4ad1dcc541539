#pragma once
// An exclusive hold on a lock file, serialising read-modify-write cycles of a
// settings file among the threads and processes of the user.

#include <filesystem>
#include <optional>

namespace file {

class FileLock {
 public:
  // Opens (creating when missing) `lockPath` and waits for an exclusive
  // open-file-description lock on it. Such a lock conflicts between two opens
  // in one process too, so threads serialise as well as processes, and it ends
  // when the holder closes the file or dies. Nothing when the lock file cannot
  // be opened; `error` then holds the errno.
  static std::optional<FileLock> Acquire(const std::filesystem::path& lockPath, int& error);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int fd) : m_fd(fd) {}
  int m_fd = -1;
};

}  // namespace file
