#pragma once
// Ownership of the display: the lock file "Varnex.lck" held open as its one
// writer. An application that wants the display reads the holder record,
// asks the holder's window to close, and takes the file over once it is free;
// the latest to ask therefore wins.

#include <functional>
#include <string>
#include <string_view>

#include "platform/Types.h"
#include "platform/file/SharedFile.h"

namespace arbiter {

// What a Lock call did. `error` is not ERROR_SUCCESS only when writing the
// record failed after the file was taken: the file then stays held (with an
// incomplete record) and the caller reports the error as a failed call.
struct LockOutcome {
  bool owner = false;
  LONG error = ERROR_SUCCESS;
};

class DisplayLock {
 public:
  // The outside world as Lock meets it; tests put fakes in its place.
  struct Seams {
    // The first top-level window with that class and caption; a null argument
    // matches any. Null when there is none.
    std::function<HWND(const char* windowClass, const char* windowCaption)> findWindow;
    // The close request, returning once the window's thread has handled it.
    std::function<void(HWND window)> requestClose;
    // Sleeps for the given time (100 ms between passes, 1000 ms after success).
    std::function<void(DWORD milliseconds)> sleep;
  };

  static constexpr DWORD kPassPause = 100;    // ms between two attempts
  static constexpr DWORD kOwnerPause = 1000;  // ms after writing the record
  static constexpr int kLastPass = 102;       // so at most 101 retries

  explicit DisplayLock(Seams seams);

  // Takes the display for the holder so named, writing its record into the
  // lock file at `lockPath`. True at once when this object already holds it;
  // false, without touching the file, when the record cannot be written
  // (TAB or NUL in an argument, more than 9999 bytes).
  LockOutcome Lock(const std::string& lockPath, std::string_view windowClass,
                   std::string_view windowCaption, std::string_view exeName);

  // Gives the display up by closing the file; its record stays as it is. No
  // effect when nothing is held.
  void Unlock();

  bool IsHolding() const { return m_lockFile.IsOpen(); }

 private:
  // Reads the holder record and sends its window the close request. False
  // when the record names no window at all (Lock must give up).
  bool AskHolderToClose(const std::string& lockPath);

  Seams m_seams;
  file::SharedFile m_lockFile;  // open exactly while this object owns the display
};

}  // namespace arbiter
