/*
 * Parses one line of a replay script into a ReplayCommand. The comment and surrounding space are
 * stripped, the first word picks the command and the remaining words become its arguments. Each
 * command then checks its argument count and ranges and fills kind, numbers, bytes or file. A
 * blank or comment-only line succeeds and leaves the command at its reset default.
 */
#include "server/replay/ReplayCommand.h"

#include <cctype>
#include <charconv>
#include <sstream>

namespace replay {
namespace {

// The line without its comment and surrounding white space.
std::string StripComment(const std::string& line) {
  std::size_t end = line.size();
  for (std::size_t i = 0; i < line.size(); ++i) {
    // '#' starts a comment only at the line's start or after white space, so "picture a#1.bmp"
    // keeps its file name whole.
    if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])) != 0)) {
      end = i;
      break;
    }
  }
  std::size_t first = 0;
  while (first < end && std::isspace(static_cast<unsigned char>(line[first])) != 0) {
    ++first;
  }
  while (end > first && std::isspace(static_cast<unsigned char>(line[end - 1])) != 0) {
    --end;
  }
  return line.substr(first, end - first);
}

bool ParseNumber(const std::string& text, std::uint32_t max, std::uint32_t& value) {
  int base = 10;
  std::size_t skip = 0;
  // The hex prefix counts only when digits follow it; a bare "0x" stays base 10 and fails at the
  // 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    skip = 2;
  }
  const char* first = text.data() + skip;
  const char* last = text.data() + text.size();
  unsigned long long parsed = 0;
  auto [end, err] = std::from_chars(first, last, parsed, base);
  // The whole text must be digits of the base and at most `max`: "12a" fails on end != last, and
  // "0x10000" fails against 0xFFFF.
  if (err != std::errc() || end != last || first == last || parsed > max) {
    return false;
  }
  value = static_cast<std::uint32_t>(parsed);
  return true;
}

bool ParseFlag(const std::string& text, std::uint32_t& value) {
  if (text != "0" && text != "1") {
    return false;
  }
  value = text == "1" ? 1 : 0;
  return true;
}

}  // namespace

bool ParseReplayLine(const std::string& line, ReplayCommand& command, std::string& error) {
  // Reset first so that no field of a previous command survives, whatever the outcome.
  command = {};
  const std::string text = StripComment(line);
  if (text.empty()) {
    return true;
  }
  std::istringstream stream(text);
  std::string word;
  stream >> word;
  std::vector<std::string> args;
  for (std::string arg; stream >> arg;) {
    args.push_back(arg);
  }
  // On a wrong count, sets `error` to the usage text and returns false.
  auto expectArgs = [&](std::size_t count, const char* usage) {
    if (args.size() != count) {
      error = std::string("usage: ") + usage;
      return false;
    }
    return true;
  };

  using Kind = ReplayCommand::Kind;
  if (word == "device") {
    if (!expectArgs(3, "device VID PID LEN")) {
      return false;
    }
    const char* names[] = {"vendor id", "product id", "input report length"};
    for (std::size_t i = 0; i < 3; ++i) {
      std::uint32_t value = 0;
      // Vendor id, product id and report length go into numbers in that order.
      if (!ParseNumber(args[i], 0xFFFF, value)) {
        error = std::string(names[i]) + " '" + args[i] + "' is not a number from 0 to 0xFFFF";
        return false;
      }
      command.numbers.push_back(value);
    }
    command.kind = Kind::Device;
  } else if (word == "unplug" || word == "notify" || word == "create" || word == "destroy") {
    if (!expectArgs(0, word.c_str())) {
      return false;
    }
    command.kind = word == "unplug"   ? Kind::Unplug
                   : word == "notify" ? Kind::Notify
                   : word == "create" ? Kind::Create
                                      : Kind::Destroy;
  } else if (word == "picture") {
    // The file is the rest of the line, so that names may hold spaces.
    std::string file = text.substr(word.size());
    // Trailing space is already gone through StripComment, and inner spaces stay: "picture  my
    // pic.bmp" names "my pic.bmp".
    file.erase(0, file.find_first_not_of(" \t"));
    if (file.empty()) {
      error = "usage: picture FILE";
      return false;
    }
    command.kind = Kind::Picture;
    command.file = file;
  } else if (word == "rotate" || word == "onoff") {
    const std::string usage = word + " 0|1";
    std::uint32_t value = 0;
    if (!expectArgs(1, usage.c_str())) {
      return false;
    }
    if (!ParseFlag(args[0], value)) {
      error = "'" + args[0] + "' is not 0 or 1";
      return false;
    }
    command.kind = word == "rotate" ? Kind::Rotate : Kind::OnOff;
    command.numbers = {value};
  } else if (word == "led") {
    std::uint32_t index = 0;
    std::uint32_t value = 0;
    if (!expectArgs(2, "led N 0|1")) {
      return false;
    }
    // ParseNumber allows 0 to 5 (hex too, as "0x3"), and 0 is then refused, leaving 1 to 5.
    if (!ParseNumber(args[0], 5, index) || index == 0) {
      error = "LED '" + args[0] + "' is not 1 to 5";
      return false;
    }
    if (!ParseFlag(args[1], value)) {
      error = "'" + args[1] + "' is not 0 or 1";
      return false;
    }
    command.kind = Kind::Led;
    command.numbers = {index, value};
  } else if (word == "input") {
    if (args.empty()) {
      error = "usage: input HH HH ... (report id first)";
      return false;
    }
    for (const std::string& arg : args) {
      std::uint32_t value = 0;
      // Each argument gets "0x" put in front of it, so "ff" gives 255. "100" is refused by its
      // length, and "0x1" is refused because it becomes "0x0x1".
      if (arg.size() > 2 || !ParseNumber("0x" + arg, 0xFF, value)) {
        error = "'" + arg + "' is not a hex byte";
        return false;
      }
      // Bytes keep the line's order, the report id first.
      command.bytes.push_back(static_cast<std::uint8_t>(value));
    }
    command.kind = Kind::Input;
  } else {
    error = "unknown command '" + word + "'";
    return false;
  }
  return true;
}

}  // namespace replay
