#pragma once
// Reading the properties of an MPRIS2 player's Player interface out of a
// D-Bus message: GetAll's reply, or the changes a PropertiesChanged signal
// carries. Only the properties the message holds are set.

#include <systemd/sd-bus.h>

#include <optional>
#include <string>

#include "hosts/player/internal/MprisTrack.h"

namespace player {

struct PlayerProperties {
  std::optional<std::string> status;  // PlaybackStatus
  std::optional<Track> track;         // Metadata
  std::optional<double> rate;
  std::optional<double> volume;
  std::optional<long long> positionUs;
};

// Reads the a{sv} the message stands at; false when it is malformed (what
// was read before stays set).
bool ReadProperties(sd_bus_message* m, PlayerProperties* out);

}  // namespace player
