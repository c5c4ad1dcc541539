#pragma once
// The user's remote-control key map: "VarnexRemote.ini" [Keys] gives a key
// code its function name, and "Varnex.ini" [Global] may bind that name to a
// program that is started whenever the key arrives. Both files are read
// afresh on every key, so edits take effect at the next key.

#include <string>

#include "platform/Types.h"

namespace arbiter {

// The function name of `key` (empty when the key is not mapped), after
// starting the program bound to that name, if any. Uses nothing but the two
// files and `owner` (the owner of a start, may be null), so it may run on any
// thread.
std::string GetFunctionFromKey(HWND owner, SHORT key);

}  // namespace arbiter
