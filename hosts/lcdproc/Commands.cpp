/*
 * Carries out one line of the LCDproc client protocol for one client. ExecuteLine splits the line
 * and looks the verb up in a fixed table of handlers. Once the client has sent hello, it runs the
 * handler against the client's ClientState and the shared CommandContext, which holds the screens,
 * the greeting, the info text and the output callback. Each handler returns its reply text;
 * ExecuteLine adds the newline and sends nothing once bye has set the client leaving. Screens are
 * looked up under the client's id, and widget settings are checked before they are stored in the
 * Widget.
 */
#include "hosts/lcdproc/internal/Commands.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>

#include "hosts/lcdproc/internal/Arguments.h"

namespace lcdproc {
namespace {

using Args = std::vector<std::string>;
using Handler = std::string (*)(ClientState&, CommandContext&, const Args&);

// Replies that several handlers share.
constexpr char kSuccess[] = "success";
constexpr char kUnknownScreen[] = "huh? Unknown screen id";
constexpr char kInvalidScreen[] = "huh? Invalid screen id";
constexpr char kUnknownWidget[] = "huh? Unknown widget id";
constexpr char kWrongCount[] = "huh? Wrong number of arguments";
constexpr char kBadCoordinates[] = "huh? Invalid coordinates";

// A number as the clients write them: optional sign, digits; what follows
// the digits is ignored ("1.5" is 1), as the clients' usual server reads it.
std::optional<long> LeadingNumber(const std::string& text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  const std::size_t digits = at;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0) ++at;
  // A sign alone has no digits and fails. More than 9 digits also fail, so the value always fits
  // an int later. For example, "1.5" gives 1, "12ab" gives 12, and "1234567890" gives nullopt.
  if (at == digits || at - digits > 9) return std::nullopt;
  return std::strtol(text.c_str(), nullptr, 10);
}

// A coordinate or size: not negative.
std::optional<int> Coordinate(const std::string& text) {
  const auto value = LeadingNumber(text);
  if (!value || *value < 0) return std::nullopt;
  return static_cast<int>(*value);
}

// Appends `count` values taken from args[from] on and stops at the first bad one; callers check
// the argument count first, so the indexes are in range.
bool Coordinates(const Args& args, std::size_t from, std::size_t count, std::vector<int>& out) {
  for (std::size_t i = 0; i < count; ++i) {
    const auto value = Coordinate(args[from + i]);
    if (!value) return false;
    out.push_back(*value);
  }
  return true;
}

std::string Hello(ClientState& client, CommandContext& context, const Args&) {
  // ExecuteLine refuses every other verb until this is set; a second hello just returns the
  // greeting again.
  client.greeted = true;
  return context.greeting;
}

std::string ClientSet(ClientState& client, CommandContext&, const Args& args) {
  if (args.size() != 3 || (args[1] != "-name" && args[1] != "name")) {
    // Another dash option is named in the reply without its dash: "client_set -foo x" gives "huh?
    // invalid parameter (foo)". Anything else gets the usage text.
    if (args.size() >= 2 && args[1].size() > 1 && args[1][0] == '-' && args[1] != "-name") {
      return "huh? invalid parameter (" + args[1].substr(1) + ")";
    }
    return "huh? Usage: client_set -name <name>";
  }
  client.name = TextToUtf8(args[2]);
  return kSuccess;
}

std::string ClientAddKey(ClientState& client, CommandContext&, const Args& args) {
  std::size_t first = 1;
  bool exclusive = false;
  // Without -exclusively or -shared, keys are shared.
  if (args.size() > 1 && (args[1] == "-exclusively" || args[1] == "-shared")) {
    exclusive = args[1] == "-exclusively";
    first = 2;
  }
  if (args.size() <= first) return "huh? Usage: client_add_key [-exclusively|-shared] {<key>}+";
  // Each key is added to one set and removed from the other, so a key is never in both:
  // -exclusively A followed by plain A leaves A shared.
  for (std::size_t i = first; i < args.size(); ++i) {
    (exclusive ? client.exclusiveKeys : client.sharedKeys).insert(args[i]);
    (exclusive ? client.sharedKeys : client.exclusiveKeys).erase(args[i]);
  }
  return kSuccess;
}

std::string ClientDelKey(ClientState& client, CommandContext&, const Args& args) {
  if (args.size() < 2) return "huh? Usage: client_del_key {<key>}+";
  for (std::size_t i = 1; i < args.size(); ++i) {
    client.sharedKeys.erase(args[i]);
    client.exclusiveKeys.erase(args[i]);
  }
  return kSuccess;
}

std::string ScreenAdd(ClientState& client, CommandContext& context, const Args& args) {
  if (args.size() != 2) return "huh? Usage: screen_add <screenid>";
  // Add returns false for an id the client already has.
  if (!context.screens.Add(client.id, args[1])) return "huh? Screen already exists";
  return kSuccess;
}

std::string ScreenDel(ClientState& client, CommandContext& context, const Args& args) {
  if (args.size() != 2) return "huh? Usage: screen_del <screenid>";
  return context.screens.Remove(client.id, args[1]) ? kSuccess : kUnknownScreen;
}

// One option of screen_set with its value: the reply for it.
std::string ScreenOption(Screen& screen, const std::string& option, const std::string& value) {
  // On a value that is not a number or is below `min`, the field is left unchanged and the reply
  // names the option.
  const auto number = [&](int& field, int min) {
    const auto parsed = LeadingNumber(value);
    if (!parsed || *parsed < min) return "huh? invalid argument at -" + option;
    field = static_cast<int>(*parsed);
    return std::string(kSuccess);
  };
  if (option == "name") {
    screen.name = TextToUtf8(value);
    return kSuccess;
  }
  if (option == "wid" || option == "hgt") {
    int ignored = 0;  // the module's grid is fixed
    return number(ignored, 0);
  }
  if (option == "priority") {
    const auto priority = ParsePriority(value);
    if (!priority) return "huh? invalid argument at -priority";
    screen.priority = *priority;
    return kSuccess;
  }
  // duration, timeout, cursor_x and cursor_y must each be at least 1.
  if (option == "duration") return number(screen.duration, 1);
  if (option == "timeout") return number(screen.timeout, 1);
  if (option == "heartbeat") {
    static const std::map<std::string, Heartbeat> kModes = {
        {"on", Heartbeat::kOn}, {"off", Heartbeat::kOff}, {"open", Heartbeat::kOpen}};
    const auto it = kModes.find(value);
    if (it == kModes.end()) return "huh? invalid argument at -heartbeat";
    screen.heartbeat = it->second;
    return kSuccess;
  }
  if (option == "backlight") {
    static const std::map<std::string, Backlight> kModes = {
        {"on", Backlight::kOn},       {"off", Backlight::kOff},     {"toggle", Backlight::kToggle},
        {"blink", Backlight::kBlink}, {"flash", Backlight::kFlash}, {"open", Backlight::kOpen}};
    const auto it = kModes.find(value);
    if (it == kModes.end()) return "huh? unknown backlight mode";
    screen.backlight = it->second;
    return kSuccess;
  }
  if (option == "cursor") {
    static const std::map<std::string, int> kModes = {
        {"off", 0}, {"on", 1}, {"under", 2}, {"block", 3}};
    const auto it = kModes.find(value);
    if (it == kModes.end()) return "huh? invalid argument at -cursor";
    screen.cursor = it->second;
    return kSuccess;
  }
  if (option == "cursor_x") return number(screen.cursorX, 1);
  if (option == "cursor_y") return number(screen.cursorY, 1);
  return "huh? invalid parameter (" + option + ")";
}

std::string ScreenSetCommand(ClientState& client, CommandContext& context, const Args& args) {
  if (args.size() < 2) return "huh? Usage: screen_set <id> [-name <name>] ...";
  Screen* screen = context.screens.Find(client.id, args[1]);
  if (screen == nullptr) return kUnknownScreen;
  if (args.size() == 2) return "huh? What do you want to set?";
  std::string reply;
  // Options come in pairs, and the leading dash is optional. Each option gets its own reply, and
  // the replies are joined by newlines. Options already applied stay applied when a later one
  // fails: "-duration 0 -name x" gives "huh? invalid argument at -duration\nsuccess".
  for (std::size_t i = 2; i < args.size(); ++i) {
    std::string option = args[i];
    if (!option.empty() && option[0] == '-') option.erase(0, 1);
    if (!reply.empty()) reply += "\n";
    // An option without a value ends the loop.
    if (i + 1 >= args.size()) {
      reply += "huh? -" + option + " requires a parameter";
      break;
    }
    reply += ScreenOption(*screen, option, args[++i]);
  }
  return reply;
}

std::string WidgetAdd(ClientState& client, CommandContext& context, const Args& args) {
  // The -in form needs exactly six arguments, and the frame must already be a frame widget on the
  // same screen.
  const bool inFrame = args.size() == 6 && args[4] == "-in";
  if (args.size() != 4 && !inFrame) {
    return "huh? Usage: widget_add <screenid> <widgetid> <widgettype> [-in <id>]";
  }
  Screen* screen = context.screens.Find(client.id, args[1]);
  if (screen == nullptr) return kInvalidScreen;
  const auto type = ParseWidgetType(args[3]);
  if (!type) return "huh? Invalid widget type";
  if (inFrame) {
    const Widget* frame = screen->FindWidget(args[5]);
    if (frame == nullptr || frame->type != WidgetType::kFrame) return "huh? Error finding frame";
  }
  // A widget added again keeps what it has.
  if (screen->FindWidget(args[2]) != nullptr) return kSuccess;
  Widget widget;
  widget.id = args[2];
  widget.type = *type;
  if (inFrame) widget.frame = args[5];
  screen->widgets.push_back(std::move(widget));
  return kSuccess;
}

std::string WidgetDel(ClientState& client, CommandContext& context, const Args& args) {
  if (args.size() != 3) return "huh? Usage: widget_del <screenid> <widgetid>";
  Screen* screen = context.screens.Find(client.id, args[1]);
  if (screen == nullptr) return kInvalidScreen;
  // Removes the widget together with the widgets added -in it. Only widgets whose frame is that id
  // go, so the contents of a frame nested inside it stay.
  const auto removed = std::erase_if(screen->widgets, [&](const Widget& w) {
    return w.id == args[2] || (!w.frame.empty() && w.frame == args[2]);
  });
  return removed > 0 ? kSuccess : "huh? Invalid widget id";
}

// The widget-specific part of widget_set: args[3] on.
std::string SetWidget(Widget& widget, const Args& args) {
  // WidgetSet passes at least four arguments, so count is at least 1.
  const std::size_t count = args.size() - 3;
  std::vector<int> n;
  // In every case all checks come before any field is written, so a failing widget_set leaves the
  // widget unchanged.
  switch (widget.type) {
    case WidgetType::kString:
      // string: x y text.
      if (count != 3) return kWrongCount;
      if (!Coordinates(args, 3, 2, n)) return kBadCoordinates;
      widget.x = n[0];
      widget.y = n[1];
      widget.text = TextToUtf8(args[5]);
      break;
    case WidgetType::kTitle:
      if (count != 1) return kWrongCount;
      widget.text = TextToUtf8(args[3]);
      break;
    case WidgetType::kHbar:
    case WidgetType::kVbar:
      if (count != 3) return kWrongCount;
      if (!Coordinates(args, 3, 3, n)) return kBadCoordinates;
      widget.x = n[0];
      widget.y = n[1];
      widget.length = n[2];
      break;
    case WidgetType::kPbar:
      // pbar: x y width promille, optionally followed by begin and end labels; five arguments are
      // refused. The promille is capped, so 1500 becomes 1000.
      if (count != 4 && count != 6) return kWrongCount;
      if (!Coordinates(args, 3, 4, n)) return kBadCoordinates;
      widget.x = n[0];
      widget.y = n[1];
      widget.width = n[2];
      widget.length = std::min(n[3], 1000);
      widget.text = count == 6 ? TextToUtf8(args[7]) : "";
      widget.endText = count == 6 ? TextToUtf8(args[8]) : "";
      break;
    case WidgetType::kIcon: {
      if (count != 3) return kWrongCount;
      if (!Coordinates(args, 3, 2, n)) return kBadCoordinates;
      static const std::set<std::string> kIcons = {"BLOCK_FILLED",
                                                   "HEART_OPEN",
                                                   "HEART_FILLED",
                                                   "ARROW_UP",
                                                   "ARROW_DOWN",
                                                   "ARROW_LEFT",
                                                   "ARROW_RIGHT",
                                                   "CHECKBOX_OFF",
                                                   "CHECKBOX_ON",
                                                   "CHECKBOX_GRAY",
                                                   "SELECTOR_AT_LEFT",
                                                   "SELECTOR_AT_RIGHT",
                                                   "ELLIPSIS",
                                                   "STOP",
                                                   "PAUSE",
                                                   "PLAY",
                                                   "PLAYR",
                                                   "FF",
                                                   "FR",
                                                   "NEXT",
                                                   "PREV",
                                                   "REC"};
      // The icon name is checked after the coordinates and stored as the widget's text.
      if (kIcons.count(args[5]) == 0) return "huh? Invalid icon name";
      widget.x = n[0];
      widget.y = n[1];
      widget.text = args[5];
      break;
    }
    case WidgetType::kScroller:
      // scroller: x y right bottom direction speed text. A speed that is not a number becomes 1.
      if (count != 7) return kWrongCount;
      if (!Coordinates(args, 3, 4, n)) return kBadCoordinates;
      if (args[7] != "h" && args[7] != "v" && args[7] != "m") return "huh? Invalid direction";
      widget.x = n[0];
      widget.y = n[1];
      widget.right = n[2];
      widget.bottom = n[3];
      widget.direction = args[7][0];
      widget.speed = static_cast<int>(LeadingNumber(args[8]).value_or(1));
      widget.text = TextToUtf8(args[9]);
      break;
    case WidgetType::kFrame:
      // frame: x y right bottom width height direction speed; only h or v are accepted as the
      // direction.
      if (count != 8) return kWrongCount;
      if (!Coordinates(args, 3, 6, n)) return kBadCoordinates;
      if (args[9] != "h" && args[9] != "v") return "huh? Invalid direction";
      widget.x = n[0];
      widget.y = n[1];
      widget.right = n[2];
      widget.bottom = n[3];
      widget.width = n[4];
      widget.height = n[5];
      widget.direction = args[9][0];
      widget.speed = static_cast<int>(LeadingNumber(args[10]).value_or(1));
      break;
    case WidgetType::kNum: {
      if (count != 2) return kWrongCount;
      if (!Coordinates(args, 3, 1, n)) return kBadCoordinates;
      // num: x and a digit from 0 to 10.
      const auto digit = Coordinate(args[4]);
      if (!digit || *digit > 10) return "huh? Invalid number";
      widget.x = n[0];
      widget.length = *digit;
      break;
    }
  }
  // Marks the widget as set once all its data has been accepted.
  widget.set = true;
  return kSuccess;
}

std::string WidgetSet(ClientState& client, CommandContext& context, const Args& args) {
  if (args.size() < 4) {
    return "huh? Usage: widget_set <screenid> <widgetid> <widget-SPECIFIC-data>";
  }
  Screen* screen = context.screens.Find(client.id, args[1]);
  if (screen == nullptr) return kUnknownScreen;
  Widget* widget = screen->FindWidget(args[2]);
  if (widget == nullptr) return kUnknownWidget;
  return SetWidget(*widget, args);
}

std::string KeyAdd(ClientState& client, CommandContext& context, const Args& args) {
  if (args.size() < 3) return "huh? Usage: key_add <screenid> {<key>}+";
  Screen* screen = context.screens.Find(client.id, args[1]);
  if (screen == nullptr) return kUnknownScreen;
  // Every argument after the screen id is a key.
  screen->keys.insert(args.begin() + 2, args.end());
  return kSuccess;
}

std::string KeyDel(ClientState& client, CommandContext& context, const Args& args) {
  if (args.size() < 3) return "huh? Usage: key_del <screenid> {<key>}+";
  Screen* screen = context.screens.Find(client.id, args[1]);
  if (screen == nullptr) return kUnknownScreen;
  for (std::size_t i = 2; i < args.size(); ++i) screen->keys.erase(args[i]);
  return kSuccess;
}

std::string Output(ClientState&, CommandContext& context, const Args& args) {
  if (args.size() != 2) return "huh? Usage: output {on|off|<num>}";
  int value = 0;
  // "on" becomes -1 and "off" becomes 0. A number must read back exactly as written, so "07", "+5"
  // and "1.5" are refused, while "-3" is accepted.
  if (args[1] == "on") {
    value = -1;
  } else if (args[1] != "off") {
    const auto parsed = LeadingNumber(args[1]);
    if (!parsed || std::to_string(*parsed) != args[1]) return "huh? invalid parameter...";
    value = static_cast<int>(*parsed);
  }
  // Without an output callback the command still succeeds.
  if (context.output) context.output(value);
  return kSuccess;
}

std::string Accepted(ClientState&, CommandContext&, const Args&) {
  return kSuccess;
}

std::string Noop(ClientState&, CommandContext&, const Args&) {
  return "noop complete";
}

std::string Info(ClientState&, CommandContext& context, const Args&) {
  return context.info;
}

std::string Bye(ClientState& client, CommandContext&, const Args&) {
  // The empty reply does not matter, because ExecuteLine answers nothing once leaving is set.
  client.leaving = true;
  return {};
}

std::string MenuGoto(ClientState&, CommandContext&, const Args&) {
  // No menus exist, so every goto fails.
  return "huh? Cannot find menu id";
}

const std::map<std::string, Handler>& Commands() {
  // Built once; verbs must match exactly, including case.
  static const std::map<std::string, Handler> kCommands = {
      {"hello", Hello},
      {"client_set", ClientSet},
      {"client_add_key", ClientAddKey},
      {"client_del_key", ClientDelKey},
      {"screen_add", ScreenAdd},
      {"screen_del", ScreenDel},
      {"screen_set", ScreenSetCommand},
      {"widget_add", WidgetAdd},
      {"widget_del", WidgetDel},
      {"widget_set", WidgetSet},
      {"key_add", KeyAdd},
      {"key_del", KeyDel},
      {"backlight", Accepted},
      {"output", Output},
      {"noop", Noop},
      {"info", Info},
      {"sleep", Accepted},
      {"bye", Bye},
      // The menus answer as the server answers without a menu of its own.
      {"menu_add_item", Accepted},
      {"menu_del_item", Accepted},
      {"menu_set_item", Accepted},
      {"menu_set_main", Accepted},
      {"menu_goto", MenuGoto},
  };
  return kCommands;
}

}  // namespace

std::string Greeting() {
  // The size reported comes from the module's grid constants.
  return "connect LCDproc 0.5.9 protocol 0.4 lcd wid " + std::to_string(kColumns) + " hgt " +
         std::to_string(kRows) + " cellwid " + std::to_string(kCellWidth) + " cellhgt " +
         std::to_string(kCellHeight);
}

std::string ExecuteLine(ClientState& client, CommandContext& context, const std::string& line) {
  // The order of these checks matters: a parse error or an unknown verb is reported even before
  // hello, and an empty line gets no reply at all.
  const auto args = SplitArguments(line);
  if (!args) return "huh? Could not parse command\n";
  if (args->empty()) return {};
  const std::string& verb = (*args)[0];
  const auto it = Commands().find(verb);
  if (it == Commands().end()) return "huh? Invalid command \"" + verb + "\"\n";
  if (!client.greeted && verb != "hello") return "huh? Function returned error \"" + verb + "\"\n";
  std::string reply = it->second(client, context, *args);
  // Checked after the handler runs, so once bye has set leaving, later lines still run but get no
  // reply.
  if (client.leaving) return {};
  return reply + "\n";
}

}  // namespace lcdproc
