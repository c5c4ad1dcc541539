#pragma once
// SonviraHelper's screen: bit rate, sample rate, stereo or mono, elapsed
// time, the current entry's title and, for local files, the progress bar,
// composed from the player's answers onto a fresh canvas whose background
// (12003, the title tab top left) is already loaded. The drawing thread
// composes it for the display, the virtual display window for its glass.

#include <cstdint>
#include <string>

#include "platform/Types.h"

namespace sonvira {

// The screen's background bitmap.
inline constexpr int IDB_SCREEN_BACKGROUND = 12003;

// Queries `player` and draws the whole screen onto `canvas`. Sends only
// synchronous messages, draws only into `canvas`, keeps nothing between
// calls. True when the progress bar was drawn.
bool ComposePlayerScreen(HWND player, HDC canvas);

// The parts of the composition that follow from the answers alone.

// Leading white space, an optional sign, then digits up to the first other
// character; no digits give 0. Values beyond the int range saturate.
int DecimalPrefix(const char* text);

// An entry length text in seconds: the minutes before the first ':' and the
// seconds after the last one ("3:45" 225, "" 0, "1:02:03" 63).
std::int64_t LengthSeconds(const char* length);

// The elapsed time of a position in milliseconds ("00:00" below one
// second, else "mm:ss" with at least two digits each) and the right edge of
// its box: 132, or 128 for texts longer than five characters.
struct ElapsedTime {
  std::string text;
  int right;
};
ElapsedTime FormatElapsed(LRESULT positionMs);

// The progress bar's filled length for `seconds` into an entry of
// `lengthSeconds`: seconds × 125 / length, truncated, 0 for a length of 0,
// and kept within 0 to 125 (the position may pass the length).
int BarExtent(std::int64_t seconds, std::int64_t lengthSeconds);

// The buffer a title is copied into before it is cleaned and drawn.
inline constexpr std::size_t kTitleBufferSize = 1000;

// A stream's title cleaned in place: the last parenthesised group cut off
// (the text before its '(' stays, trailing space included), then a leading
// "[Buffer…]" and the character after its ']' skipped. `buffer` holds
// kTitleBufferSize bytes, NUL-terminated. Returns where the text to draw
// starts, inside `buffer`.
const char* CleanStreamTitle(char* buffer);

// The text of the title line: `title` copied into `buffer` (kTitleBufferSize
// bytes: at most 999 characters, NUL-terminated, the rest zero), cleaned
// when the entry is a stream. Returns where the text to draw starts.
const char* TitleText(const char* title, bool stream, char* buffer);

}  // namespace sonvira
