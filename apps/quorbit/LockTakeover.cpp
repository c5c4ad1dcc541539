#include "apps/quorbit/LockTakeover.h"

#include <cstring>

#include "platform/shell/Shell.h"
#include "platform/user/User.h"

namespace quorbit {
namespace {

constexpr DWORD kPassPause = 100;

// Step 6.1: the holder named in the file is asked to close. False when the
// record names no window at all, which ends the trying.
bool AskHolderToClose(const std::string& lockPath) {
  file::SharedFile reader;
  if (reader.Open(lockPath.c_str(), file::Access::kSharedReader) != ERROR_SUCCESS) {
    return true;
  }
  std::string buffer(kMaxRecordRead + 1, '\0');
  DWORD read = 0;
  if (reader.Read(buffer.data(), kMaxRecordRead, &read) != ERROR_SUCCESS) read = 0;
  reader.Close();
  const std::optional<RecordWindow> holder = ReadLockRecord(std::string_view(buffer.data(), read));
  if (!holder) return true;
  if (holder->windowClass.empty() && holder->caption.empty()) return false;
  const HWND window =
      user::FindWindowA(holder->windowClass.empty() ? nullptr : holder->windowClass.c_str(),
                        holder->caption.empty() ? nullptr : holder->caption.c_str());
  if (window != nullptr) user::SendMessageA(window, user::WM_CLOSE, 0, 0);
  return true;
}

}  // namespace

std::optional<RecordWindow> ReadLockRecord(std::string_view bytes) {
  bytes = bytes.substr(0, kMaxRecordRead);
  bytes = bytes.substr(0, bytes.find('\0'));
  const size_t first = bytes.find('\t');
  if (first == std::string_view::npos) return std::nullopt;
  const size_t second = bytes.find('\t', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  return RecordWindow{std::string(bytes.substr(0, first)),
                      std::string(bytes.substr(first + 1, second - first - 1))};
}

std::string SettingsFilePath(std::string_view name) {
  char folder[MAX_PATH] = "/";
  shell::SHGetSpecialFolderPathA(nullptr, folder, shell::CSIDL_APPDATA, TRUE);
  std::string path(folder, ::strnlen(folder, sizeof folder));
  path += '/';
  path += name;
  return path;
}

bool TakeDisplayLock(file::SharedFile& lockFile) {
  // Step 3.
  const std::string lockPath = SettingsFilePath("Varnex.lck");
  // Step 4.
  LONG opened = lockFile.Open(lockPath.c_str(), file::Access::kExclusiveWriter);
  // Step 6: while another application holds the display.
  for (int attempts = 1; opened == ERROR_SHARING_VIOLATION; ++attempts) {
    if (!AskHolderToClose(lockPath)) return false;
    shell::Sleep(kPassPause);
    if (attempts == kLockAttempts) return false;
    opened = lockFile.Open(lockPath.c_str(), file::Access::kExclusiveWriter);
  }
  // Step 7: any other failure ends the trying.
  if (opened != ERROR_SUCCESS) return false;
  // Step 5: the record and its NUL, with one write; no pause afterwards.
  std::string record(kLockRecord);
  record += '\0';
  if (lockFile.Write(record.data(), static_cast<DWORD>(record.size())) != ERROR_SUCCESS) {
    lockFile.Close();
    return false;
  }
  return true;
}

}  // namespace quorbit
