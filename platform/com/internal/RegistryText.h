#pragma once
// Text values in the registry, the way the component layer keeps its class
// and library keys. Internal to platform/com.

#include <string>

#include "platform/Types.h"

namespace com::detail {

// The string value `valueName` (null: the default value) of key `path`
// below `root`. ERROR_FILE_NOT_FOUND when the key or value is missing.
LONG ReadRegistryString(HKEY root, const std::string& path, const char* valueName,
                        std::string& value);
// Creates the key as needed and stores the value as REG_SZ.
LONG WriteRegistryString(HKEY root, const std::string& path, const char* valueName,
                         const std::string& value);
// Removes a key with everything below it; a missing key is no failure.
LONG DeleteRegistryTree(HKEY root, const std::string& path);

}  // namespace com::detail
