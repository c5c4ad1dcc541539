/*
 * Reads MPRIS property dictionaries out of sd-bus messages into PlayerProperties and Track.
 * ReadProperties walks an a{sv} array entry by entry and hands each known key's variant to a
 * helper; ReadMetadata does the same inside the Metadata variant. Each helper either consumes the
 * variant or returns false, and the caller then skips it. Unknown keys and values of an unexpected
 * type therefore leave the message at the next entry. A field is set only when its value was read;
 * the rest stay as they were.
 */
#include "hosts/player/internal/MprisMessages.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/sys/SdBus.h"

namespace player {
namespace {

// A number variant of any width; false for other types (then skipped).
template <typename Number>
bool ReadNumber(sd_bus_message* m, Number* out) {
  // Only a variant holding exactly one basic type passes, such as "u" or "d". Other contents
  // return false before anything is consumed.
  char type = 0;
  const char* contents = nullptr;
  if (sd_bus_message_peek_type(m, &type, &contents) <= 0 || type != 'v' || contents == nullptr ||
      contents[0] == '\0' || contents[1] != '\0') {
    return false;
  }
  const char kind = contents[0];
  // One read target serves all five kinds; it is zeroed and sized for the widest.
  union {
    int32_t i;
    uint32_t u;
    int64_t x;
    uint64_t t;
    double d;
  } value{};
  if (kind != 'i' && kind != 'u' && kind != 'x' && kind != 't' && kind != 'd') return false;
  const char signature[2] = {kind, '\0'};
  // Reading "v" with the one-letter inner signature fills the member that matches kind. For
  // example, 'u' carrying 44100 sets value.u, which is then converted to Number.
  if (sd_bus_message_read(m, "v", signature, &value) < 0) return false;
  switch (kind) {
    case 'i':
      *out = static_cast<Number>(value.i);
      break;
    case 'u':
      *out = static_cast<Number>(value.u);
      break;
    case 'x':
      *out = static_cast<Number>(value.x);
      break;
    case 't':
      *out = static_cast<Number>(value.t);
      break;
    default:
      *out = static_cast<Number>(value.d);
      break;
  }
  return true;
}

// Tries "s" first, then "o". Entering returns 0 when the variant holds the other type, so the
// second try runs, and object paths such as a track id are read as text.
bool ReadString(sd_bus_message* m, std::string* out) {
  for (const char* type : {"s", "o"}) {
    if (sd_bus_message_enter_container(m, 'v', type) > 0) {
      const char* text = nullptr;
      const int r = sd_bus_message_read_basic(m, type[0], &text);
      // The variant is closed before returning, so the caller's exit from the dict entry matches.
      sd_bus_message_exit_container(m);
      if (r > 0 && text != nullptr) *out = text;
      return r > 0;
    }
  }
  return false;
}

bool ReadStrings(sd_bus_message* m, std::vector<std::string>* out) {
  // Artists arrive as an array of strings inside the variant; any other type returns false and the
  // caller skips it.
  if (sd_bus_message_enter_container(m, 'v', "as") <= 0) return false;
  sys::SdStrv strings;
  const int r = sd_bus_message_read_strv(m, sys::Out(strings));
  sd_bus_message_exit_container(m);
  if (r < 0) return false;
  // The strings are appended after whatever out already holds.
  for (char** s = strings.get(); s != nullptr && *s != nullptr; ++s) out->emplace_back(*s);
  return true;
}

// Reads the a{sv} Metadata variant the message stands at.
bool ReadMetadata(sd_bus_message* m, Track* track) {
  if (sd_bus_message_enter_container(m, 'v', "a{sv}") <= 0) return false;
  if (sd_bus_message_enter_container(m, 'a', "{sv}") <= 0) return false;
  // Entering returns 0 once the array has no more entries, which ends the loop.
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    if (sd_bus_message_read_basic(m, 's', &key) < 0 || key == nullptr) return false;
    const std::string_view name = key;
    bool read = false;
    if (name == "xesam:title")
      read = ReadString(m, &track->title);
    else if (name == "xesam:url")
      read = ReadString(m, &track->url);
    else if (name == "mpris:trackid")
      read = ReadString(m, &track->trackId);
    else if (name == "xesam:artist")
      read = ReadStrings(m, &track->artists);
    else if (name == "mpris:length")
      read = ReadNumber(m, &track->lengthUs);
    else if (name == "xesam:audioSampleRate")
      read = ReadNumber(m, &track->sampleRate);
    else if (name == "xesam:audioBitrate")
      read = ReadNumber(m, &track->bitRate);
    else if (name == "xesam:audioChannels")
      read = ReadNumber(m, &track->channels);
    // An unread value is skipped so that the position stands at the entry's end before it is
    // exited.
    if (!read && sd_bus_message_skip(m, "v") < 0) return false;
    if (sd_bus_message_exit_container(m) < 0) return false;
  }
  // Closes the array and then the variant that were entered at the start.
  return sd_bus_message_exit_container(m) >= 0 && sd_bus_message_exit_container(m) >= 0;
}

}  // namespace

// The message must stand at an a{sv} array: after the interface name for PropertiesChanged, or at
// the start of a GetAll reply. On success the message stands just past the array.
bool ReadProperties(sd_bus_message* m, PlayerProperties* out) {
  if (sd_bus_message_enter_container(m, 'a', "{sv}") <= 0) return false;
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    if (sd_bus_message_read_basic(m, 's', &key) < 0 || key == nullptr) return false;
    const std::string_view name = key;
    bool read = false;
    if (name == "PlaybackStatus") {
      std::string status;
      read = ReadString(m, &status);
      if (read) out->status = status;
    } else if (name == "Metadata") {
      Track track;
      read = ReadMetadata(m, &track);
      // The track is replaced as a whole, never merged with an earlier one.
      if (read) out->track = track;
    } else if (name == "Rate" || name == "Volume") {
      double value = 0;
      read = ReadNumber(m, &value);
      // Rate and Volume share the double path, and the key picks the field to set.
      if (read) (name == "Rate" ? out->rate : out->volume) = value;
    } else if (name == "Position") {
      long long value = 0;
      read = ReadNumber(m, &value);
      if (read) out->positionUs = value;
    }
    if (!read && sd_bus_message_skip(m, "v") < 0) return false;
    if (sd_bus_message_exit_container(m) < 0) return false;
  }
  return sd_bus_message_exit_container(m) >= 0;
}

}  // namespace player
