#pragma once
// The remote keys' commands to the player: nine function names of the key
// map, each a menu command posted to the player's main window. The volume
// and seek names act at every event (holding the key repeats them); the
// others pass the repeat guard.

#include <memory>

#include "clientkit/CVarnexX.h"
#include "clientkit/KeyDispatcher.h"
#include "platform/Types.h"

namespace sonvira {

// The key handler of a virtual display window whose player is `player`.
std::unique_ptr<clientkit::KeyDispatcher> MakePlayerKeys(
    clientkit::CVarnexX& arbiter, HWND player, clientkit::KeyRepeatGuard::Clock clock = {});

}  // namespace sonvira
