#pragma once
// The commands that remote-control keys become for the TV program: window
// message 45762, first parameter 2069, second parameter the action number,
// posted to the TV program's main window. Which function name gives which
// action is the table in TelvaneCommands.cpp.

#include <optional>
#include <set>
#include <string>

#include "platform/Types.h"

namespace telvane {

inline constexpr UINT kHostCommandMessage = 45762;  // 0xB2C2
inline constexpr WPARAM kHostCommandParam = 2069;

// The action number of a function name (compared exactly); none for a name
// outside the table, the empty name of an unassigned key included.
std::optional<int> ActionOf(const std::string& name);

// The names acted on at every key event, past the repeat guard: holding
// the volume keys keeps changing the volume.
const std::set<std::string>& RepeatableNames();

// Every name of the table with its action, in table order.
struct ActionRow {
  const char* name;
  int action;
};
const ActionRow* ActionTable(std::size_t* rows);

}  // namespace telvane
