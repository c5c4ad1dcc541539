#include "hosts/player/internal/MprisSource.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "plugins/sonvirahelper/PlayerQueries.h"

namespace player {
namespace {

constexpr char kPrefix[] = "org.mpris.MediaPlayer2.";
constexpr char kObject[] = "/org/mpris/MediaPlayer2";
constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
constexpr char kTrackListInterface[] = "org.mpris.MediaPlayer2.TrackList";
// A player that does not answer within this time counts as gone for the
// moment; the host's loop must not wait on it.
constexpr std::uint64_t kCallTimeoutUs = 500000;
constexpr double kVolumeStep = 0.05;
constexpr std::int64_t kSeekStepUs = 5000000;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// What one Metadata dictionary tells.
struct Track {
  std::string title;
  std::vector<std::string> artists;
  std::string url;
  std::string trackId;
  long long lengthUs = -1;
  long long sampleRate = 0;
  long long bitRate = 0;
  long long channels = 0;
};

// An integer variant of any width; false for other types (skipped).
bool ReadInteger(sd_bus_message* m, long long* out) {
  char type = 0;
  const char* contents = nullptr;
  if (sd_bus_message_peek_type(m, &type, &contents) <= 0 || type != 'v' || contents == nullptr) {
    return false;
  }
  const char kind = contents[0];
  if (contents[1] != '\0') return false;
  union {
    int32_t i;
    uint32_t u;
    int64_t x;
    uint64_t t;
    double d;
  } value{};
  if (kind != 'i' && kind != 'u' && kind != 'x' && kind != 't' && kind != 'd') return false;
  const char signature[2] = {kind, '\0'};
  if (sd_bus_message_read(m, "v", signature, &value) < 0) return false;
  switch (kind) {
    case 'i':
      *out = value.i;
      break;
    case 'u':
      *out = value.u;
      break;
    case 'x':
      *out = value.x;
      break;
    case 't':
      *out = static_cast<long long>(value.t);
      break;
    default:
      *out = static_cast<long long>(value.d);
      break;
  }
  return true;
}

bool ReadString(sd_bus_message* m, std::string* out) {
  const char* text = nullptr;
  for (const char* type : {"s", "o"}) {
    if (sd_bus_message_enter_container(m, 'v', type) > 0) {
      const int r = sd_bus_message_read_basic(m, type[0], &text);
      sd_bus_message_exit_container(m);
      if (r > 0 && text != nullptr) *out = text;
      return r > 0;
    }
  }
  return false;
}

bool ReadStrings(sd_bus_message* m, std::vector<std::string>* out) {
  if (sd_bus_message_enter_container(m, 'v', "as") <= 0) return false;
  char** strings = nullptr;
  const int r = sd_bus_message_read_strv(m, &strings);
  sd_bus_message_exit_container(m);
  if (r < 0) return false;
  for (char** s = strings; s != nullptr && *s != nullptr; ++s) {
    out->push_back(*s);
    free(*s);  // NOLINT(cppcoreguidelines-no-malloc): sd-bus hands out malloc'd strings
  }
  free(strings);  // NOLINT(cppcoreguidelines-no-malloc)
  return true;
}

// Reads the a{sv} Metadata variant the message is positioned at.
bool ReadMetadata(sd_bus_message* m, Track* track) {
  if (sd_bus_message_enter_container(m, 'v', "a{sv}") <= 0) return false;
  if (sd_bus_message_enter_container(m, 'a', "{sv}") <= 0) return false;
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    if (sd_bus_message_read_basic(m, 's', &key) < 0 || key == nullptr) return false;
    const std::string name = key;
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
      read = ReadInteger(m, &track->lengthUs);
    else if (name == "xesam:audioSampleRate")
      read = ReadInteger(m, &track->sampleRate);
    else if (name == "xesam:audioBitrate")
      read = ReadInteger(m, &track->bitRate);
    else if (name == "xesam:audioChannels")
      read = ReadInteger(m, &track->channels);
    if (!read && sd_bus_message_skip(m, "v") < 0) return false;
    sd_bus_message_exit_container(m);
  }
  sd_bus_message_exit_container(m);
  sd_bus_message_exit_container(m);
  return true;
}

}  // namespace

std::string FileNameFromUrl(const std::string& url) {
  if (url.rfind("file://", 0) == 0) return PercentDecoded(url.substr(7));
  if (url.rfind("https://", 0) == 0) return "http://" + url.substr(8);
  return url;
}

std::string LengthText(long long microseconds) {
  if (microseconds < 0) return "";
  const long long seconds = microseconds / 1000000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  return text;
}

struct MprisSource::Bus {
  sd_bus* bus = nullptr;
  ~Bus() { sd_bus_flush_close_unref(bus); }

  std::vector<std::string> Players() {
    std::vector<std::string> players;
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "ListNames", nullptr, &reply, "") < 0) {
      return players;
    }
    char** names = nullptr;
    if (sd_bus_message_read_strv(reply, &names) >= 0) {
      for (char** n = names; n != nullptr && *n != nullptr; ++n) {
        if (std::string(*n).rfind(kPrefix, 0) == 0) players.emplace_back(*n);
        free(*n);  // NOLINT(cppcoreguidelines-no-malloc)
      }
      free(names);  // NOLINT(cppcoreguidelines-no-malloc)
    }
    sd_bus_message_unref(reply);
    std::sort(players.begin(), players.end());
    return players;
  }

  std::string Status(const std::string& player) {
    char* status = nullptr;
    if (sd_bus_get_property_string(bus, player.c_str(), kObject, kPlayerInterface, "PlaybackStatus",
                                   nullptr, &status) < 0) {
      return "";
    }
    std::string result = status != nullptr ? status : "";
    free(status);  // NOLINT(cppcoreguidelines-no-malloc)
    return result;
  }

  bool Integer(const std::string& player, const char* property, long long* out) {
    sd_bus_message* reply = nullptr;
    if (sd_bus_get_property(bus, player.c_str(), kObject, kPlayerInterface, property, nullptr,
                            &reply, "x") < 0) {
      return false;
    }
    int64_t value = 0;
    const bool read = sd_bus_message_read(reply, "x", &value) >= 0;
    sd_bus_message_unref(reply);
    if (read) *out = value;
    return read;
  }

  bool Metadata(const std::string& player, Track* track) {
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(bus, player.c_str(), kObject, "org.freedesktop.DBus.Properties", "Get",
                           nullptr, &reply, "ss", kPlayerInterface, "Metadata") < 0) {
      return false;
    }
    const bool read = ReadMetadata(reply, track);
    sd_bus_message_unref(reply);
    return read;
  }

  // The index of `trackId` in the player's track list; 0 without one.
  int TrackIndex(const std::string& player, const std::string& trackId) {
    sd_bus_message* reply = nullptr;
    if (trackId.empty() ||
        sd_bus_call_method(bus, player.c_str(), kObject, "org.freedesktop.DBus.Properties", "Get",
                           nullptr, &reply, "ss", kTrackListInterface, "Tracks") < 0) {
      return 0;
    }
    int index = 0;
    int found = 0;
    if (sd_bus_message_enter_container(reply, 'v', "ao") > 0 &&
        sd_bus_message_enter_container(reply, 'a', "o") > 0) {
      const char* path = nullptr;
      while (sd_bus_message_read_basic(reply, 'o', &path) > 0) {
        if (path != nullptr && trackId == path) {
          found = index;
          break;
        }
        ++index;
      }
    }
    sd_bus_message_unref(reply);
    return found;
  }
};

MprisSource::MprisSource(std::string name)
    : m_bus(std::make_unique<Bus>()), m_name(std::move(name)) {
  if (sd_bus_open_user(&m_bus->bus) < 0) {
    m_bus->bus = nullptr;
    return;
  }
  sd_bus_set_method_call_timeout(m_bus->bus, kCallTimeoutUs);
  Update();
}

MprisSource::~MprisSource() = default;

bool MprisSource::Connected() const {
  return m_bus->bus != nullptr;
}

void MprisSource::Update() {
  PlayerState state;  // idle: no title, position 0
  m_followed.clear();
  if (m_bus->bus != nullptr) {
    // Nothing queued for us is ever read; keep the connection's queue empty.
    while (sd_bus_process(m_bus->bus, nullptr) > 0) {
    }
    const std::vector<std::string> players = m_bus->Players();
    if (!m_name.empty()) {
      const std::string wanted = kPrefix + m_name;
      if (std::find(players.begin(), players.end(), wanted) != players.end()) m_followed = wanted;
    } else if (!players.empty()) {
      m_followed = players.front();
      for (const std::string& player : players) {
        if (m_bus->Status(player) == "Playing") {
          m_followed = player;
          break;
        }
      }
    }
  }
  Track track;
  if (!m_followed.empty() && m_bus->Metadata(m_followed, &track)) {
    long long position = 0;
    if (m_bus->Integer(m_followed, "Position", &position)) state.positionMs = position / 1000;
    if (!track.title.empty()) {
      std::string artists;
      for (const std::string& artist : track.artists) {
        artists += (artists.empty() ? "" : ", ") + artist;
      }
      state.title = artists.empty() ? track.title : artists + " - " + track.title;
    }
    if (!track.url.empty()) state.fileName = FileNameFromUrl(track.url);
    state.length = LengthText(track.lengthUs);
    state.sampleRate = static_cast<int>(track.sampleRate / 1000);
    state.bitRate = static_cast<int>(track.bitRate / 1000);
    state.channels = track.channels > 0 ? static_cast<int>(track.channels) : 2;
    state.index = m_bus->TrackIndex(m_followed, track.trackId);
  }
  m_state = state;
}

void MprisSource::Command(WPARAM command) {
  if (m_followed.empty() || m_bus->bus == nullptr) return;
  sd_bus* bus = m_bus->bus;
  const char* player = m_followed.c_str();
  const auto call = [&](const char* method) {
    sd_bus_call_method(bus, player, kObject, kPlayerInterface, method, nullptr, nullptr, "");
  };
  switch (command) {
    case sonvira::kCommandPrevious:
      call("Previous");
      break;
    case sonvira::kCommandPlay:
      call("Play");
      break;
    case sonvira::kCommandPause:
      call("Pause");
      break;
    case sonvira::kCommandStop:
      call("Stop");
      break;
    case sonvira::kCommandNext:
      call("Next");
      break;
    case sonvira::kCommandVolumeUp:
    case sonvira::kCommandVolumeDown: {
      double volume = 0;
      sd_bus_message* reply = nullptr;
      if (sd_bus_get_property(bus, player, kObject, kPlayerInterface, "Volume", nullptr, &reply,
                              "d") < 0) {
        return;
      }
      const bool read = sd_bus_message_read(reply, "d", &volume) >= 0;
      sd_bus_message_unref(reply);
      if (!read) return;
      volume += command == sonvira::kCommandVolumeUp ? kVolumeStep : -kVolumeStep;
      volume = std::clamp(volume, 0.0, 1.0);
      sd_bus_set_property(bus, player, kObject, kPlayerInterface, "Volume", nullptr, "d", volume);
      break;
    }
    case sonvira::kCommandFastForward:
    case sonvira::kCommandRewind:
      sd_bus_call_method(bus, player, kObject, kPlayerInterface, "Seek", nullptr, nullptr, "x",
                         static_cast<int64_t>(
                             command == sonvira::kCommandFastForward ? kSeekStepUs : -kSeekStepUs));
      break;
    default:
      break;
  }
}

}  // namespace player
