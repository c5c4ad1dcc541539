#pragma once
// What varnex-player knows of the player it stands in for, and where its
// answers come from: a bridge to an MPRIS2 player, or a script file.

#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace player {

// One moment of the player, in the terms its queries answer in.
struct PlayerState {
  int sampleRate = 0;  // kHz
  int bitRate = 0;     // kbit/s
  int channels = 2;
  long long positionMs = 0;
  int index = 0;  // the current playlist entry
  long long version = 0x2900;
  // Whether the player names its playlist editor when asked (players from
  // version 0x2900 on); otherwise the editor is found by its class.
  bool editorNamed = true;
  std::optional<std::string> fileName;  // none: the player answers 0
  std::optional<std::string> title;     // none: the player answers 0
  std::string length;                   // "m:ss", the editor's length text
};

class PlayerSource {
 public:
  virtual ~PlayerSource() = default;
  // The player as it is now.
  virtual PlayerState Current() = 0;
  // A menu command of the player (40044 Previous … 40061 Rewind).
  virtual void Command(WPARAM command) = 0;
  // Brings the state up to date, for a source that does not keep itself
  // up to date; called every 200 ms on the thread that answers, so that
  // the queries themselves answer at once.
  virtual void Refresh() {}
};

// A source that answers what it was given and records the commands it
// received; for tests and for a player without a source of its own.
class FixedSource : public PlayerSource {
 public:
  PlayerState state;
  std::vector<WPARAM> commands;

  PlayerState Current() override { return state; }
  void Command(WPARAM command) override { commands.push_back(command); }
};

}  // namespace player
