#pragma once
// The player's answers from a script file (PlayerScript.h), read again
// whenever it changes; every command the player receives is appended to a
// log, one line each: the command identifier and its name.

#include <filesystem>
#include <string>

#include "hosts/player/PlayerState.h"

namespace player {

class ScriptSource : public PlayerSource {
 public:
  ScriptSource(std::filesystem::path script, std::filesystem::path log);

  PlayerState Current() override { return m_state; }
  void Command(WPARAM command) override;
  void Refresh() override { Update(); }

  // Whether the script could be read the last time it was looked at.
  bool Readable() const { return m_readable; }

 private:
  void Update();
  std::filesystem::path m_script;
  std::filesystem::path m_log;
  std::filesystem::file_time_type m_stamp{};
  std::uintmax_t m_size = 0;
  bool m_readable = false;
  PlayerState m_state;
};

// The name of a player command ("Pause" for 40046); "" for others.
const char* CommandName(WPARAM command);

}  // namespace player
