/*
 * Builds the key dispatcher for the player. Each named key in the table becomes a command that
 * posts WM_COMMAND with its command id to the player window. The dispatcher receives these
 * commands together with the arbitration control, the clock, and a separate set holding the volume
 * and seek keys.
 */
#include "plugins/sonvirahelper/internal/PlayerCommands.h"

#include <utility>

#include "platform/user/User.h"
#include "plugins/sonvirahelper/PlayerQueries.h"

namespace sonvira {
namespace {

struct CommandRow {
  const char* name;
  WPARAM command;
};

// Each row maps one key name to the command id posted to the player.
constexpr CommandRow kCommands[] = {
    {"VolumeUp", kCommandVolumeUp},
    {"VolumeDown", kCommandVolumeDown},
    {"FastForward", kCommandFastForward},
    {"Rewind", kCommandRewind},
    {"Previous", kCommandPrevious},
    {"Play", kCommandPlay},
    {"Pause", kCommandPause},
    {"Stop", kCommandStop},
    {"Next", kCommandNext},
};

}  // namespace

std::unique_ptr<clientkit::KeyDispatcher> MakePlayerKeys(clientkit::CVarnexX& arbiter, HWND player,
                                                         clientkit::KeyRepeatGuard::Clock clock) {
  std::map<std::string, clientkit::KeyDispatcher::Command> commands;
  for (const CommandRow& row : kCommands) {
    // Posted, never sent: the key handler must not wait for the player.
    commands.emplace(row.name, [player, command = row.command] {
      user::PostMessageA(player, user::WM_COMMAND, command, 0);
    });
  }
  return std::make_unique<clientkit::KeyDispatcher>(
      arbiter, std::set<std::string>{"VolumeUp", "VolumeDown", "FastForward", "Rewind"},
      std::move(commands), std::move(clock));
}

}  // namespace sonvira
