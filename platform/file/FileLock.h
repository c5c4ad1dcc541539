#pragma once
// An exclusive hold on a lock file, serialising read-modify-write cycles of a
// settings file among the threads and processes of the user.

#include <filesystem>
#include <optional>
#include <utility>

#include "platform/file/UniqueFd.h"

namespace file {

class FileLock {
 public:
  // Opens (creating when missing) `lockPath` and waits for an exclusive
  // open-file-description lock on it. Such a lock conflicts between two opens
  // in one process too, so threads serialise as well as processes, and it ends
  // when the holder closes the file or dies. Nothing when the lock file cannot
  // be opened; `error` then holds the errno.
  static std::optional<FileLock> Acquire(const std::filesystem::path& lockPath, int& error);

  // Closing the only descriptor of the open file description ends the hold.
  FileLock(FileLock&& other) noexcept = default;
  FileLock& operator=(FileLock&& other) noexcept = default;
  ~FileLock() = default;

 private:
  explicit FileLock(UniqueFd fd) : m_fd(std::move(fd)) {}
  UniqueFd m_fd;
};

}  // namespace file
