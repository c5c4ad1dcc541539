#pragma once
// The commands of the LCDproc client protocol: each line of a client gets
// exactly one reply line (screen_set one per option it sets), with the
// texts the clients know from their usual server. New commands are rows of
// one table.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "hosts/lcdproc/internal/Screens.h"

namespace lcdproc {

// One connected client as the commands see it.
struct ClientState {
  int id = 0;
  bool greeted = false;  // said hello
  bool leaving = false;  // said bye: no reply, the connection ends
  std::string name;
  std::set<std::string> sharedKeys;
  std::set<std::string> exclusiveKeys;
};

// What the commands reach beyond the client.
struct CommandContext {
  ScreenSet& screens;
  // The line a client receives for `hello`.
  std::string greeting;
  // The line for `info`.
  std::string info;
  // The LEDs (the `output` command); empty: accepted and kept.
  std::function<void(int)> output;
};

// The greeting for the module's grid.
std::string Greeting();

// Carries out one command line (without its line end) of `client`; the
// reply's lines, each ending in "\n" (empty for an empty line and for bye).
std::string ExecuteLine(ClientState& client, CommandContext& context, const std::string& line);

}  // namespace lcdproc
