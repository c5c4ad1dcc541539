#pragma once
// Quorbit's own turn on the display: it takes the lock file "Varnex.lck" of
// the settings folder directly, the way the arbitration control does, but
// without that control and without its pause after writing.

#include <optional>
#include <string>
#include <string_view>

#include "platform/file/SharedFile.h"

namespace quorbit {

// The holder record Quorbit writes (a NUL follows it): the dialog's window
// class, its caption and the program file name.
inline constexpr std::string_view kLockRecord = "#32770\tQuorbit\tQuorbit.exe";
// At most this many bytes of a holder record are read.
inline constexpr unsigned kMaxRecordRead = 9999;
// Attempts to open the lock file as its writer, 100 ms apart.
inline constexpr int kLockAttempts = 102;

// The window a holder record names, as Quorbit reads it: the text ends at
// the first NUL; class, caption and program are cut at the first two tabs.
// Nothing for a text with fewer than two tabs (it names no window to this
// reader).
struct RecordWindow {
  std::string windowClass;
  std::string caption;
};
std::optional<RecordWindow> ReadLockRecord(std::string_view bytes);

// "Varnex.lck" or "Varnex.ini" in the user's settings folder (created when
// missing; the file-system root when the platform cannot name it).
std::string SettingsFilePath(std::string_view name);

// TakeDisplayLock, steps 3 to 7: opens the lock file as its exclusive writer
// into `lockFile` and writes the record. While another application holds it,
// asks the window its record names to close and tries again every 100 ms, at
// most kLockAttempts times in all. False when the display was not obtained:
// the file stayed held, its record names no window (class and caption both
// empty), or it cannot be opened for another reason.
bool TakeDisplayLock(file::SharedFile& lockFile);

}  // namespace quorbit
