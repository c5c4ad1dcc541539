#pragma once
// A file opened with a share rule: the one facility the display lock needs.
//
// The display is owned by whoever holds the lock file open as its exclusive
// writer. On Linux that hold is an open-file-description write lock on the
// whole file (F_OFD_SETLK): it is taken BEFORE the file is emptied, so a
// refused opener never destroys the holder's record; it conflicts between two
// opens even inside one process; and it ends when the file is closed or the
// holding process dies. Readers take no lock, so the record stays readable
// while it is held.

#include "platform/Types.h"

namespace file {

// How an opener shares the file with the other openers while it has it open.
enum class Access {
  kExclusiveWriter,  // created or emptied, written; others may read, no other writer
  kSharedReader,     // read only; others may read and write
};

class SharedFile {
 public:
  SharedFile() = default;
  ~SharedFile();
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;
  SharedFile(SharedFile&& other) noexcept;
  SharedFile& operator=(SharedFile&& other) noexcept;

  // Opens `path` (a file this object had open is closed first). Returns
  // ERROR_SUCCESS; ERROR_SHARING_VIOLATION when another opener holds the file
  // as exclusive writer (the file is then left untouched); or another ERROR_*
  // code for anything else (missing folder or file, no access, not a regular
  // file). The file is never inherited by programs started later.
  LONG Open(const char* path, Access access);

  // Reads up to `count` bytes from the current position; `*read` receives the
  // number read (0 at the end of the file).
  LONG Read(void* buffer, DWORD count, DWORD* read);

  // Writes all `count` bytes at the current position.
  LONG Write(const void* data, DWORD count);

  // Closes the file and so ends a hold. No effect when nothing is open.
  void Close();

  bool IsOpen() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

// Whether some opener holds `path` as exclusive writer at this moment. False
// when the file cannot be opened at all.
bool IsHeldByWriter(const char* path);

}  // namespace file
