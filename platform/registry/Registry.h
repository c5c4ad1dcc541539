#pragma once
// The registry: a hierarchical store of keys and typed values behind three
// roots. Each root is one readable text file (HKEY_CURRENT_USER under
// $XDG_CONFIG_HOME/varnex/registry/, the other two under
// $XDG_DATA_HOME/varnex/registry/), re-read by every operation and rewritten
// atomically under a lock by every change, so that all processes of the user
// see each other's writes and several writers at once lose nothing.
//
// Key and value names match without regard to letter case (ASCII) and keep the
// case they were created with. Path separator is the backslash. Every key has
// a default value, addressed by a null or empty value name; until it is set,
// querying it gives ERROR_FILE_NOT_FOUND. Functions return ERROR_* codes. A
// damaged file is reported on stderr with its path and line and gives
// ERROR_BADDB; it is never replaced.

#include <cstdint>

#include "platform/Types.h"

namespace registry {

using REGSAM = DWORD;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

// Access rights. Reading values needs KEY_QUERY_VALUE, setting and deleting
// values KEY_SET_VALUE, creating subkeys KEY_CREATE_SUB_KEY; deleting a tree
// needs any of the write rights.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key below `key`. A null or empty `subKey` opens `key`
// itself again. Missing key: ERROR_FILE_NOT_FOUND.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, HKEY* result);

// RegOpenKeyExA with all access.
LONG RegOpenKeyA(HKEY key, LPCSTR subKey, HKEY* result);

// Opens `subKey`, creating it and any missing parents. `disposition` (may be
// null) tells whether the key was new. Only REG_OPTION_NON_VOLATILE keys exist.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options,
                     REGSAM desired, void* security, HKEY* result, DWORD* disposition);

// Reads a value. `type` (may be null) receives its type. With `data` null,
// `*dataSize` receives the stored size. With a buffer smaller than the stored
// size: ERROR_MORE_DATA, `*dataSize` the needed size, nothing copied. Strings
// come back exactly as stored: a string set without its terminator has none.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* dataSize);

// Stores `dataSize` bytes of `data` under `valueName` with `type`.
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD dataSize);

// Removes a value; a missing one gives ERROR_FILE_NOT_FOUND.
LONG RegDeleteValueA(HKEY key, LPCSTR valueName);

// Removes `subKey` with everything below it. A null or empty `subKey` removes
// the subkeys and values of `key` itself, which stays.
LONG RegDeleteTreeA(HKEY key, LPCSTR subKey);

// Releases a handle. The predefined roots need no closing; closing them is
// harmless.
LONG RegCloseKey(HKEY key);

}  // namespace registry
