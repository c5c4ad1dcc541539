/*
 * Reads, writes and deletes string values under registry keys and hands back the registry's own
 * error codes. ReadRegistryString asks for the size first and then reads, accepting only string
 * types; WriteRegistryString creates any missing keys on the way; DeleteRegistryTree counts an
 * absent tree as deleted.
 */
#include "platform/com/internal/RegistryText.h"

#include <vector>

#include "platform/registry/Registry.h"

namespace com::detail {

LONG ReadRegistryString(HKEY root, const std::string& path, const char* valueName,
                        std::string& value) {
  // Cleared first, so every failure path leaves an empty string.
  value.clear();
  HKEY key = nullptr;
  LONG rc = registry::RegOpenKeyExA(root, path.c_str(), 0, registry::KEY_READ, &key);
  if (rc != ERROR_SUCCESS) return rc;
  DWORD type = 0;
  DWORD size = 0;
  // With no buffer this call only reports the type and the byte size; any other error, such as a
  // missing value, skips the loop and is returned once the key is closed.
  rc = registry::RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size);
  std::vector<BYTE> data(size);
  // The value may grow between the two reads; ask again until it fits.
  while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
    data.resize(size);
    // On ERROR_MORE_DATA the call stores the size it needs in `size`, and the loop grows the
    // buffer to it.
    rc = registry::RegQueryValueExA(key, valueName, nullptr, &type, data.data(), &size);
    if (rc != ERROR_MORE_DATA) break;
  }
  registry::RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return rc;
  // A value of any other type is refused with ERROR_BADKEY, even though it was read.
  if (type != registry::REG_SZ && type != registry::REG_EXPAND_SZ) return ERROR_BADKEY;
  // `size` is the byte count of the last read. A stored terminator is stripped next: "abc" read as
  // 4 bytes ending in a NUL becomes "abc".
  value.assign(reinterpret_cast<const char*>(data.data()), size);
  while (!value.empty() && value.back() == '\0') value.pop_back();
  return ERROR_SUCCESS;
}

LONG WriteRegistryString(HKEY root, const std::string& path, const char* valueName,
                         const std::string& value) {
  HKEY key = nullptr;
  LONG rc =
      registry::RegCreateKeyExA(root, path.c_str(), 0, nullptr, registry::REG_OPTION_NON_VOLATILE,
                                registry::KEY_WRITE, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  // The count includes the terminating NUL from c_str, so "abc" is written as 4 bytes.
  rc = registry::RegSetValueExA(key, valueName, 0, registry::REG_SZ,
                                reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>(value.size() + 1));
  registry::RegCloseKey(key);
  return rc;
}

LONG DeleteRegistryTree(HKEY root, const std::string& path) {
  const LONG rc = registry::RegDeleteTreeA(root, path.c_str());
  // A tree that does not exist counts as deleted, so deleting twice succeeds both times.
  return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

}  // namespace com::detail
