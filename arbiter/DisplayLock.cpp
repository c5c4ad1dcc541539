#include "arbiter/internal/DisplayLock.h"

#include <optional>
#include <utility>

#include "arbiter/internal/HolderRecord.h"

namespace arbiter {

DisplayLock::DisplayLock(Seams seams) : m_seams(std::move(seams)) {}

LockOutcome DisplayLock::Lock(const std::string& lockPath, std::string_view windowClass,
                              std::string_view windowCaption, std::string_view exeName) {
  // A control holds at most one lock; asking again must not make it close
  // its own caller's window.
  if (m_lockFile.IsOpen()) {
    return {true, ERROR_SUCCESS};
  }
  const std::optional<std::string> record = FormatHolderRecord(windowClass, windowCaption, exeName);
  if (!record) {
    return {};
  }

  // Step 1: the first attempt.
  LONG attempt = m_lockFile.Open(lockPath.c_str(), file::Access::kExclusiveWriter);
  for (int pass = 1; attempt != ERROR_SUCCESS; ++pass) {
    // Step 2: only a sharing conflict (someone holds the file) is worth waiting for.
    if (attempt != ERROR_SHARING_VIOLATION) {
      return {};
    }
    // Step 3: ask the holder named in the file to close.
    if (!AskHolderToClose(lockPath)) {
      return {};
    }
    // Step 4: give the holder time to end and close the file; after the last
    // pass the display stays with the holder.
    m_seams.sleep(kPassPause);
    if (pass == kLastPass) {
      return {};
    }
    // Step 5: try again.
    attempt = m_lockFile.Open(lockPath.c_str(), file::Access::kExclusiveWriter);
  }

  // Step 6: the file is ours and empty; the record goes in with one write.
  const LONG written = m_lockFile.Write(record->data(), static_cast<DWORD>(record->size()));
  if (written != ERROR_SUCCESS) {
    return {false, written};
  }
  // Step 7: the pause every new owner makes before it goes on.
  m_seams.sleep(kOwnerPause);
  return {true, ERROR_SUCCESS};
}

bool DisplayLock::AskHolderToClose(const std::string& lockPath) {
  file::SharedFile reader;
  if (reader.Open(lockPath.c_str(), file::Access::kSharedReader) != ERROR_SUCCESS) {
    return true;  // this pass only waits
  }
  // The buffer stays zero-filled past what was read, so the text ends at the
  // first NUL or after the last byte read; a failed read reads as nothing.
  std::string buffer(kMaxRecordText + 1, '\0');
  DWORD read = 0;
  if (reader.Read(buffer.data(), kMaxRecordText, &read) != ERROR_SUCCESS) {
    read = 0;
  }
  reader.Close();

  const std::optional<HolderWindow> holder =
      ReadHolderRecord(std::string_view(buffer.data(), read));
  if (!holder) {
    return true;
  }
  if (holder->NamesNoWindow()) {
    return false;
  }
  const HWND window =
      m_seams.findWindow(holder->windowClass.empty() ? nullptr : holder->windowClass.c_str(),
                         holder->windowCaption.empty() ? nullptr : holder->windowCaption.c_str());
  // Whether the window belongs to the file's holder is not examined: its
  // owner is expected to give the display up when it closes.
  if (window != nullptr) {
    m_seams.requestClose(window);
  }
  return true;
}

void DisplayLock::Unlock() {
  m_lockFile.Close();
}

}  // namespace arbiter
