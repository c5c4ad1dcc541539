#pragma once
// INI files with the private-profile rules (see internal/IniDocument.h for how a file
// is read and changed). Every call reads the file afresh; every write
// replaces it atomically under a lock on a hidden sibling file
// (".NAME.lock"), so writers in several processes lose none of each other's
// entries and a reader never sees half a file.

#include "platform/Types.h"

namespace profile {

// Copies the value of `key` in `section` of `file` into `out` (at most
// size − 1 characters, NUL-terminated) and returns the number copied. A
// missing file, section or key gives `def` (null: ""), trailing blanks cut.
// A null `key` lists the section's key names, a null `section` the section
// names: each NUL-terminated, the list ending in an extra NUL; when the list
// does not fit it is cut and size − 2 is returned.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size,
                               LPCSTR file);

// Writes `key=value` verbatim into `section` of `file`, creating the file (not
// its folder) and the section when missing; an existing key keeps its place.
// A null `value` removes the key, a null `key` the whole section. FALSE when
// the file cannot be written, or when a name or value holds a line break
// (it would turn into lines of its own).
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

}  // namespace profile
