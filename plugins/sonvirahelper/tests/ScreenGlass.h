#pragma once
// Test support: what the helper's screen looks like on the module's glass
// for a given player state, composed in this process (whose resources must
// hold the background 12003).

#include "devices/lcdmodule/Glass.h"
#include "hosts/player/PlayerState.h"
#include "server/tests/LcdProcess.h"

namespace sonvira_test {

// A local file playing: 44 kHz, 192 kbit/s, stereo, 1:01 into "2:02".
player::PlayerState Playing();

// The glass showing the screen that `state` composes (turned by 180°).
lcdmodule::Glass ExpectedGlass(const player::PlayerState& state);

// Checks that the module's glass is blank and its LCD mode off, as the
// helper leaves them at its end.
void ExpectBlankAndOff(const server_test::LcdProcess& lcd);

}  // namespace sonvira_test
