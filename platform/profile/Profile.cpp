/*
 * Implements the two profile calls on top of IniDocument. Reads build a document from the file's
 * current text and copy a value or a name list into the caller's buffer. Writes take a lock file,
 * then read, edit and atomically replace the file. Holding the lock across both the read and the
 * replace keeps concurrent writers from dropping each other's edits.
 */
#include "platform/profile/Profile.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file/AtomicFile.h"
#include "platform/file/FileLock.h"
#include "platform/profile/internal/IniDocument.h"

namespace profile {
namespace {

// A null path, or any read result other than kRead, yields empty text, so lookups then fall back
// to the default.
std::string ReadText(LPCSTR file) {
  std::string text;
  int error = 0;
  if (file == nullptr || file::ReadWholeFile(file, text, error) != file::ReadResult::kRead) {
    return {};
  }
  return text;
}

DWORD CopyOut(std::string_view value, LPSTR out, DWORD size) {
  // The caller guarantees that size is at least 1. The value "abcdef" with size 4 copies "abc" and
  // returns 3.
  const size_t n = std::min<size_t>(value.size(), size - 1);
  std::memcpy(out, value.data(), n);
  out[n] = '\0';
  return static_cast<DWORD>(n);
}

// Copies a list of names, each NUL-terminated, with a final extra NUL.
DWORD CopyList(const std::vector<std::string>& names, LPSTR out, DWORD size) {
  if (size < 2) {
    out[0] = '\0';
    return 0;
  }
  size_t used = 0;
  for (const auto& name : names) {
    // With names {"ab", "cd"} and size 6, ab fits and used becomes 3, but cd does not. Only c is
    // copied, bytes 4 and 5 become NUL, and 4 is returned.
    if (used + name.size() + 1 > size - 1) {
      // Cut the name that does not fit and end the list after it.
      const size_t room = size - 2 - used;
      std::memcpy(out + used, name.data(), room);
      out[size - 2] = '\0';
      out[size - 1] = '\0';
      return size - 2;
    }
    std::memcpy(out + used, name.data(), name.size());
    used += name.size();
    out[used++] = '\0';
  }
  out[used] = '\0';
  return static_cast<DWORD>(used);
}

bool HasLineBreak(LPCSTR text) {
  return text != nullptr && std::strpbrk(text, "\r\n") != nullptr;
}

std::filesystem::path LockPathOf(const std::filesystem::path& file) {
  // For /etc/app.ini, the lock file is /etc/.app.ini.lock.
  return file.parent_path() / ("." + file.filename().string() + ".lock");
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size,
                               LPCSTR file) {
  if (out == nullptr || size == 0) {
    return 0;
  }
  const IniDocument doc(ReadText(file));
  if (section == nullptr) {
    return CopyList(doc.SectionNames(), out, size);
  }
  if (key == nullptr) {
    return CopyList(doc.KeyNames(section), out, size);
  }
  if (auto value = doc.Get(section, key)) {
    return CopyOut(*value, out, size);
  }
  std::string_view fallback = def == nullptr ? "" : def;
  // Only trailing blanks are cut from the default; leading ones stay.
  while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t')) {
    fallback.remove_suffix(1);
  }
  return CopyOut(fallback, out, size);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (section == nullptr || file == nullptr || file[0] == '\0' || HasLineBreak(section) ||
      HasLineBreak(key) || HasLineBreak(value)) {
    return FALSE;
  }
  const std::filesystem::path path(file);
  int error = 0;
  auto lock = file::FileLock::Acquire(LockPathOf(path), error);
  if (!lock) {
    return FALSE;
  }
  std::string text;
  // Only kFailed stops the write; any other result goes on to edit whatever text holds.
  if (file::ReadWholeFile(path, text, error) == file::ReadResult::kFailed) {
    return FALSE;
  }
  IniDocument doc(text);
  if (key == nullptr) {
    doc.RemoveSection(section);
  } else if (value == nullptr) {
    doc.RemoveKey(section, key);
  } else {
    doc.Set(section, key, value);
  }
  if (doc.Text() == text) {
    return TRUE;  // nothing changed: the file (or its absence) stays as it is
  }
  return file::ReplaceFileAtomically(path, doc.Text(), error) ? TRUE : FALSE;
}

}  // namespace profile
