#pragma once
// The player's answers from a desktop media player over D-Bus (MPRIS2 on
// the session bus): the player named org.mpris.MediaPlayer2.NAME, or
// without a name the one that plays. With no player on the bus it answers
// as an idle player and takes up one as soon as it appears.
//
// All talk on the bus runs on a thread of its own, which sleeps in the
// bus's wait: it keeps each player's state from the players' signals
// (PropertiesChanged, Seeked, NameOwnerChanged), so the queries answer at
// once from that state, and it carries out the commands. A player that
// never answers costs only the time-outs of the calls to it on that thread.

#include <memory>
#include <string>

#include "hosts/player/PlayerState.h"

namespace player {

class MprisSource : public PlayerSource {
 public:
  // `name`: the part after "org.mpris.MediaPlayer2."; empty for any.
  explicit MprisSource(std::string name);
  ~MprisSource() override;
  MprisSource(const MprisSource&) = delete;
  MprisSource& operator=(const MprisSource&) = delete;

  // The followed player as it is now, its position carried forward from
  // the last one it reported.
  PlayerState Current() override;
  // Queued to the bus thread, for the player followed when its turn comes.
  void Command(WPARAM command) override;

  // Whether the session bus could be reached.
  bool Connected() const;
  // The bus name of the player followed now; empty without one.
  std::string Followed() const;

 private:
  class BusThread;
  std::unique_ptr<BusThread> m_bus;
};

}  // namespace player
