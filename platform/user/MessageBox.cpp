/*
 * Each message box is answered at once: its caption and text go to standard error, a record joins
 * a process-wide log, and the first button of its type is returned. All three functions take the
 * same mutex to read or change the log.
 */
#include <cstdio>
#include <mutex>

#include "platform/user/MessageBoxLog.h"
#include "platform/user/User.h"

namespace user {
namespace {

// The mutex and the log are allocated and never freed, so they are never destroyed and calls made
// while the process exits still find them.
std::mutex& LogMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::vector<MessageBoxRecord>& Log() {
  static auto* log = new std::vector<MessageBoxRecord>;
  return *log;
}

}  // namespace

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  MessageBoxRecord record{caption != nullptr ? caption : "Error", text != nullptr ? text : "",
                          type};
  std::fprintf(stderr, "%s: %s\n", record.caption.c_str(), record.text.c_str());
  {
    std::lock_guard lock(LogMutex());
    Log().push_back(record);
  }
  // Nobody is there to choose: the first button answers.
  switch (type & 0xF) {
    // The mask keeps the button set and drops the icon bits: MB_YESNO | MB_ICONERROR is 0x14,
    // masked to 0x4, which answers IDYES.
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
      return IDYES;
    case MB_RETRYCANCEL:
      return IDRETRY;
    default:
      return IDOK;
  }
}

std::vector<MessageBoxRecord> RecordedMessageBoxes() {
  std::lock_guard lock(LogMutex());
  // The copy is taken under the lock, so boxes recorded later do not change what the caller holds.
  return Log();
}

void ClearRecordedMessageBoxes() {
  std::lock_guard lock(LogMutex());
  Log().clear();
}

}  // namespace user
