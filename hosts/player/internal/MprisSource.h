#pragma once
// The player's answers from a desktop media player over D-Bus (MPRIS2 on
// the session bus): the player named org.mpris.MediaPlayer2.NAME, or
// without a name the one that is playing (else the first one). With no
// player on the bus it answers as an idle player and takes up one as soon
// as it appears.

#include <memory>
#include <string>

#include "hosts/player/PlayerState.h"

namespace player {

class MprisSource : public PlayerSource {
 public:
  // `name`: the part after "org.mpris.MediaPlayer2."; empty for any.
  explicit MprisSource(std::string name);
  ~MprisSource() override;

  PlayerState Current() override { return m_state; }
  void Command(WPARAM command) override;
  void Refresh() override { Update(); }

  // Whether the session bus could be reached.
  bool Connected() const;
  // The bus name of the player followed now; empty without one.
  const std::string& Followed() const { return m_followed; }

 private:
  void Update();
  struct Bus;
  std::unique_ptr<Bus> m_bus;
  std::string m_name;
  std::string m_followed;
  PlayerState m_state;
};

// From a track's URL, the file name the player's queries answer with:
// a local file's path, a stream as "http://…" (https too, so that it counts
// as a stream), anything else as it is.
std::string FileNameFromUrl(const std::string& url);

// "m:ss" from a length in microseconds; "" for none.
std::string LengthText(long long microseconds);

}  // namespace player
