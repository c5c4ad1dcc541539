/*
 * Turns argv into a CommandLine. A leading "ctl" hands all later arguments over untouched as
 * control arguments. Otherwise each argument is matched against a fixed set of option names, and
 * each option takes its value either after "=" or from the next argument. Numeric values go
 * through ParseNumber with a range per option. Parsing stops at the first fault with a message in
 * `error`, or at --help, which wins over anything after it but not over a fault before it.
 * HelpText builds the usage text around the key table.
 */
#include "devices/lcdmodule/varnex-lcd/Options.h"

#include <cerrno>
#include <cstdlib>

#include "devices/lcdmodule/varnex-lcd/KeyTable.h"

namespace lcdmodule {
namespace {

// A number in decimal or with a 0x prefix in hex, within [low, high].
bool ParseNumber(const std::string& text, unsigned long low, unsigned long high,
                 unsigned long& value) {
  // A sign is refused here because strtoul would accept "-1" and wrap it to a huge value; "+5" is
  // refused as well.
  if (text.empty() || text[0] == '-' || text[0] == '+') {
    return false;
  }
  // "0x" alone (size 2) is not taken as hex, so it is read as decimal, where strtoul stops at 'x'
  // and the trailing-character check below rejects it; "0x1F" is hex and gives 31.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  // strtoul sets errno only on overflow and leaves it alone otherwise, so it must be cleared first
  // for the check below to mean anything.
  errno = 0;
  char* end = nullptr;
  value = std::strtoul(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  // Accepted only with no overflow, the whole text consumed, at least one digit read (end moved
  // past the start) and the value in range: "12abc" fails on *end, "" fails on end == start, and
  // "300" fails for a range of 0..255.
  return errno == 0 && end != nullptr && *end == '\0' && end != text.c_str() + (hex ? 2 : 0) &&
         value >= low && value <= high;
}

}  // namespace

// Options not given keep their defaults; an empty argument list gives kRun with all defaults.
bool ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& error) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // "ctl" counts only as the very first argument; anywhere later it is an unknown argument.
  if (!args.empty() && args[0] == "ctl") {
    line.kind = CommandLine::Kind::kCtl;
    line.ctlArgs.assign(args.begin() + 1, args.end());
    return true;
  }
  Options& options = line.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Only arguments starting with "--" are split at their first '=': "--scale=8" gives name
    // "--scale" and value "8", while "-h=x" stays whole and is rejected as unknown.
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    // Returns at once, so arguments after it are never checked.
    if (name == "--help" || name == "-h") {
      line.kind = CommandLine::Kind::kHelp;
      return true;
    }
    const bool known = name == "--view" || name == "--scale" || name == "--png" ||
                       name == "--log" || name == "--rate" || name == "--product" ||
                       name == "--vendor" || name == "--input-length" || name == "--address";
    if (!known) {
      error = "unknown argument '" + args[i] + "' (see --help)";
      return false;
    }
    // Without "=", the next argument is consumed as the value whatever it looks like, so "--png
    // --log" takes "--log" as the directory.
    if (!value) {
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      value = args[++i];
    }
    unsigned long number = 0;
    // Shares `number`, `value`, `name` and `error` with the loop by reference; on success the
    // caller reads the parsed value from `number`.
    auto numberOption = [&](unsigned long low, unsigned long high) {
      if (!ParseNumber(*value, low, high, number)) {
        error = "invalid value '" + *value + "' for " + name + ": a number " + std::to_string(low) +
                ".." + std::to_string(high) + ", decimal or with 0x in hex";
        return false;
      }
      return true;
    };
    // A repeated option overwrites the earlier one: "--scale 2 --scale 3" leaves 3.
    if (name == "--view") {
      if (*value == "terminal") {
        options.view = ViewMode::kTerminal;
      } else if (*value == "window") {
        options.view = ViewMode::kWindow;
      } else if (*value == "none") {
        options.view = ViewMode::kNone;
      } else {
        error = "invalid value '" + *value + "' for --view: window, terminal or none";
        return false;
      }
    } else if (name == "--scale") {
      if (!numberOption(1, 16)) return false;
      options.scale = static_cast<int>(number);
    } else if (name == "--png") {
      options.pngDir = *value;
    } else if (name == "--log") {
      options.logFile = *value;
    } else if (name == "--rate") {
      // 0 is allowed and means no throttling.
      if (!numberOption(0, 100000)) return false;
      options.rate = static_cast<unsigned>(number);
    } else if (name == "--product") {
      // The range check keeps the cast to 16 bits from truncating; the same holds for the vendor
      // and the input length.
      if (!numberOption(0, 0xFFFF)) return false;
      options.identity.product = static_cast<std::uint16_t>(number);
    } else if (name == "--vendor") {
      if (!numberOption(0, 0xFFFF)) return false;
      options.identity.vendor = static_cast<std::uint16_t>(number);
    } else if (name == "--input-length") {
      if (!numberOption(1, 64)) return false;
      options.identity.inputLength = static_cast<std::uint16_t>(number);
    } else if (name == "--address") {
      // 0..31 is what the five address bits of RC5 can carry.
      if (!numberOption(0, 31)) return false;
      options.rc5Address = static_cast<std::uint8_t>(number);
    }
  }
  return true;
}

// The raw strings keep their line breaks and indentation exactly; the key table text is spliced
// between the two.
std::string HelpText() {
  return R"(usage: varnex-lcd [OPTIONS]
       varnex-lcd ctl COMMAND

A virtual display module: stands in for the USB display module (IO-Warrior
chip, two 64-column display halves of 128 x 64 pixels, five LEDs, RC5
receiver) for users without the hardware and for tests. Programs of the suite
find it as a HID device on its socket and drive it with the same 8-byte
reports as the real module. Like the real module's driver it serves one
program at a time: while one has it open, every other is told "busy" and
waits until the first lets go.

Options:
  --view window|terminal|none
                        the live view: the screen turned by 180 degrees as the
                        module is mounted, and the five LEDs. "window" shows
                        the module in a window with the remote's keys as
                        buttons, an unplug/plug button and the reports a
                        second; it is the default on a desktop (DISPLAY or
                        WAYLAND_DISPLAY set). Elsewhere the terminal view is
                        shown when standard output is a terminal; "terminal"
                        draws it wherever standard output goes.
  --scale N             screen pixels per glass pixel in the window (1..16,
                        default 4).
  --png DIR             writes DIR/lcd-NNNNNN.png whenever what the glass and
                        the LEDs show has changed and the reports have settled
                        (50 ms without one, at the latest after a second).
  --log FILE            appends every report, in hex, to FILE.
  --rate N              takes at most N reports a second, acknowledging each
                        when its turn is over (the real chip: about 125);
                        0, the default, takes them as fast as they come.
  --vendor ID           the vendor id announced (default 0x07c0).
  --product ID          the product id announced (default 0x1501).
  --input-length N      the input report length announced (default 8).
  --address N           the RC5 address (system number) of the keys (default 0).
  -h, --help            this text.

Keys of the terminal (with the view on a terminal), sent as RC5 codes:
)" + KeyTableText() +
         R"(
Control of a running module (varnex-lcd ctl ...):
  key CODE              the remote sends RC5 command CODE (0..127) to the
                        program that has the module open. Each key is a new
                        press: the toggle bit flips (a key held down on the
                        terminal keeps it). Keys go out only while the RC5
                        mode is on, as on the real chip.
  snapshot FILE.png     writes a snapshot of the glass and the LEDs.
  unplug                the module goes away: its socket file is removed and
                        the open handle closed; it loses power (modes off,
                        display off, memory cleared).
  plug                  the module is plugged in again.
  state                 prints the LEDs, the modes, both halves and the glass
                        as 64 lines of 128 '#' (lit) or '.' (dark) in device
                        orientation.

Files: the data socket is $VARNEX_LCD_SOCKET when set, else
$XDG_RUNTIME_DIR/varnex/lcd.sock; the control socket is the same path with
".ctl" appended. SIGINT and SIGTERM end the module and remove both.
)";
}

}  // namespace lcdmodule
