/*
 * Parses a player script into a PlayerState line by line, starting from the state's defaults. Each
 * known key overwrites one field, so when a key repeats, its last line wins. A value with no
 * readable number keeps the field's previous value.
 */
#include "hosts/player/internal/PlayerScript.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace player {
namespace {

// Strips spaces, tabs and carriage returns, so files with CRLF line ends parse the same way. A
// blank line becomes the empty view.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// A number in decimal or 0x… hex; `fallback` when the text holds none.
long long Number(std::string_view text, long long fallback) {
  const std::string value(text);
  errno = 0;
  char* end = nullptr;
  // Base 0 also reads a leading 0 as octal, so "010" is 8. Leading whitespace is accepted and
  // trailing text ignored: "44kHz" gives 44.
  const long long number = std::strtoll(value.c_str(), &end, 0);
  return end == value.c_str() || errno == ERANGE ? fallback : number;
}

int SmallNumber(std::string_view text, int fallback) {
  const long long number = Number(text, fallback);
  // Values beyond ±2147483647 keep the fallback, so "3000000000" leaves the field as it was.
  return number < -2147483647LL || number > 2147483647LL ? fallback : static_cast<int>(number);
}

}  // namespace

PlayerState ParsePlayerScript(std::string_view text) {
  PlayerState state;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    // The last line is taken whole even without a newline.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line[0] == '#') continue;
    const auto space = line.find_first_of(" \t");
    const std::string_view key = line.substr(0, space);
    // A bare key gets the empty value. For "file" and "title" that sets the empty text, which
    // differs from a missing line.
    const std::string_view value =
        space == std::string_view::npos ? std::string_view{} : Trim(line.substr(space));
    if (key == "samplerate")
      state.sampleRate = SmallNumber(value, state.sampleRate);
    else if (key == "bitrate")
      state.bitRate = SmallNumber(value, state.bitRate);
    else if (key == "channels")
      state.channels = SmallNumber(value, state.channels);
    else if (key == "position")
      state.positionMs = Number(value, state.positionMs);
    else if (key == "index")
      state.index = SmallNumber(value, state.index);
    else if (key == "version")
      state.version = Number(value, state.version);
    else if (key == "editor")
      state.editorNamed = value != "class";
    else if (key == "file")
      state.fileName = std::string(value);
    else if (key == "title")
      state.title = std::string(value);
    else if (key == "length")
      state.length = std::string(value);
  }
  return state;
}

}  // namespace player
