#pragma once
// Notice of changes to one file: a descriptor that becomes readable when the
// file is written, closed after writing, created, replaced or removed. It
// watches the file's folder, so a file that does not exist yet, or that is
// replaced by renaming, is followed too. The descriptor goes into the
// thread's event loop (user::WatchDescriptor); Drain says whether the file
// itself changed.

#include <filesystem>
#include <string>

#include "platform/Expected.h"
#include "platform/file/UniqueFd.h"

namespace file {

class FileWatch {
 public:
  // Fails when the folder does not exist or no watch is left.
  static Expected<FileWatch> Create(const std::filesystem::path& file);

  int Fd() const { return m_fd.Get(); }
  // Reads every pending notice; true when one was about the watched file.
  bool Drain();

 private:
  FileWatch(UniqueFd fd, std::string name) : m_fd(std::move(fd)), m_name(std::move(name)) {}

  UniqueFd m_fd;
  std::string m_name;
};

}  // namespace file
