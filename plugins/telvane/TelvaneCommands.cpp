/*
 * Maps remote-control function names to the TV program's action numbers through one fixed table,
 * searched front to back. It also names the keys that bypass the repeat guard, and exposes the
 * table itself with its row count.
 */
#include "plugins/telvane/TelvaneCommands.h"

#include <iterator>
#include <string_view>

namespace telvane {
namespace {

// The first matching row wins. "Exit" and "Menu" both open the TV program's
// menu.
constexpr ActionRow kActions[] = {
    {"VolumeUp", 126},    {"VolumeDown", 127}, {"Play", 192},      {"Pause", 193},
    {"Stop", 214},        {"Exit", 184},       {"ChannelUp", 108}, {"ChannelDown", 109},
    {"Mute", 125},        {"Rec", 134},        {"0", 140},         {"1", 141},
    {"2", 142},           {"3", 143},          {"4", 144},         {"5", 145},
    {"6", 146},           {"7", 147},          {"8", 148},         {"9", 149},
    {"PrevChannel", 163}, {"Ok", 173},         {"Red", 174},       {"Green", 175},
    {"Yellow", 176},      {"Blue", 177},       {"Up", 178},        {"Down", 179},
    {"Left", 2000},       {"Right", 2100},     {"Rewind", 182},    {"FastForward", 183},
    {"Menu", 184},        {"Guide", 136},      {"Previous", 212},  {"Next", 213},
};
// The row count is pinned so that adding or dropping a row must also update this check.
static_assert(std::size(kActions) == 36);

}  // namespace

std::optional<int> ActionOf(const std::string& name) {
  for (const ActionRow& row : kActions) {
    // This is an exact, case-sensitive comparison through string_view, so no string is built per
    // row.
    if (std::string_view(row.name) == name) return row.action;
  }
  return std::nullopt;
}

const std::set<std::string>& RepeatableNames() {
  // A function-local static is built once, on the first call, and lives for the program.
  static const std::set<std::string> names{"VolumeUp", "VolumeDown"};
  return names;
}

const ActionRow* ActionTable(std::size_t* rows) {
  *rows = std::size(kActions);
  return kActions;
}

}  // namespace telvane
