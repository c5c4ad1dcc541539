#pragma once
// A stand-in player written as a small text file: one "query value" line
// per answer, for tests and for trying the screen without a player.
//
//   samplerate 44        kHz            bitrate 192      kbit/s
//   channels 2                          position 61000   ms
//   index 0              the entry      version 0x2900   (decimal or 0x…)
//   editor named         or "class": how the playlist editor is found
//   file /music/a.ogg    the entry's file name (a stream: http://…)
//   title Artist - Song  the entry's title
//   length 3:45          the editor's length text
//
// A missing "file" or "title" line answers 0 (no text); a line with a key
// and nothing after it answers the empty text. '#' starts a comment line;
// unknown keys and lines without a key are ignored.

#include <string_view>

#include "hosts/player/PlayerState.h"

namespace player {

PlayerState ParsePlayerScript(std::string_view text);

}  // namespace player
