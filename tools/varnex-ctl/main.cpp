// varnex-ctl: talks to the running windows of the suite through the window
// directory.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/com/OleObject.h"
#include "platform/user/User.h"
#include "platform/user/WindowDirectory.h"
#include "tools/varnex-ctl/ArbiterCommands.h"

namespace {

// Exit statuses as the help text states them: 0 done, 1 no window or failed request, 2 wrong
// usage.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
// The longest text `text` carries to another process.
constexpr size_t kMaxControlText = 4096;

// The %s slot inserts the display-lock commands' help between power and --help. Usage errors print
// the whole text to stderr, while --help prints it to stdout.
void PrintHelp(FILE* out) {
  std::fprintf(out,
               "usage: varnex-ctl COMMAND [ARGS]\n"
               "\n"
               "Talks to the windows of the running Varnex programs.\n"
               "\n"
               "  windows                 list the top-level windows, newest first:\n"
               "                          pid, class, caption, visible or hidden (tab-separated)\n"
               "  close CLASS CAPTION     send the close request to the window so named and wait\n"
               "                          until it has been handled (an empty CLASS or CAPTION\n"
               "                          matches any)\n"
               "  show CAPTION            show the window with that caption\n"
               "  hide CAPTION            hide the window with that caption\n"
               "  click CAPTION ID        the command of control ID of that dialog, as if clicked\n"
               "  text CAPTION ID TEXT    the text of control ID (an edit box) of that dialog, as\n"
               "                          the program sets it: the dialog hears of the change\n"
               "  tray CAPTION EVENT      a mouse event on that window's notification icon;\n"
               "                          EVENT is dblclick, click or rclick\n"
               "  verb CAPTION ID VERB    a verb of the control that dialog hosts as control ID,\n"
               "                          as its container asks for it: VERB is properties (the\n"
               "                          control's property sheet), primary (its first verb)\n"
               "                          or a verb number; returns once the verb is under way\n"
               "  power EVENT [CAPTION]   the power broadcast the computer sends before it\n"
               "                          sleeps (EVENT suspend) or after it woke (resume) to\n"
               "                          the window with that caption (default: Halvent), and\n"
               "                          wait until it has been handled\n"
               "%s"
               "  --help                  this text\n"
               "\n"
               "Captions and classes compare without regard to letter case. Exit status: 0 done,\n"
               "1 no such window, the request failed or the display was refused, 2 wrong usage.\n",
               ctl::kArbiterHelp);
}

// Unlike ctl's Usage, prints the full help after the problem.
int Usage(const char* problem) {
  std::fprintf(stderr, "varnex-ctl: %s\n\n", problem);
  PrintHelp(stderr);
  return kUsage;
}

// FindWindowA treats a null class or caption as matching any, so an empty argument becomes a
// wildcard.
const char* OrAny(const char* text) {
  return text[0] == '\0' ? nullptr : text;
}

// Returns the first top-level window matching both names, compared without regard to letter case,
// or nullptr after printing why. Every command that targets a window goes through here.
HWND Find(const char* cls, const char* caption) {
  HWND hwnd = user::FindWindowA(OrAny(cls), OrAny(caption));
  if (hwnd == nullptr) {
    std::fprintf(stderr, "varnex-ctl: no window with class \"%s\" and caption \"%s\"\n", cls,
                 caption);
  }
  return hwnd;
}

// One tab-separated line per window, in the order ListWindows returns them.
int Windows() {
  for (const auto& window : user::directory::ListWindows()) {
    std::printf("%u\t%s\t%s\t%s\n", static_cast<unsigned>(window.pid), window.className.c_str(),
                window.caption.c_str(), window.visible ? "visible" : "hidden");
  }
  return kOk;
}

// Both names empty would match any top-level window, so that case is rejected as usage.
// SendMessageA blocks until the window has handled WM_CLOSE, which is the wait the help promises;
// its result is not checked.
int Close(const char* cls, const char* caption) {
  if (cls[0] == '\0' && caption[0] == '\0') {
    return Usage("close needs a class or a caption");
  }
  HWND hwnd = Find(cls, caption);
  if (hwnd == nullptr) {
    return kFailed;
  }
  user::SendMessageA(hwnd, user::WM_CLOSE, 0, 0);
  return kOk;
}

// Checks the outcome rather than ShowWindow's return value: after hide the window must be
// invisible, after show visible. A window that hides itself again on show makes the command exit
// 1.
int Show(const char* caption, int command) {
  HWND hwnd = Find("", caption);
  if (hwnd == nullptr) {
    return kFailed;
  }
  user::ShowWindow(hwnd, command);
  const bool visible = user::IsWindowVisible(hwnd) != FALSE;
  if (visible != (command != user::SW_HIDE)) {
    std::fprintf(stderr, "varnex-ctl: the window \"%s\" did not change\n", caption);
    return kFailed;
  }
  return kOk;
}

// `text` as a whole decimal number from `low` to `high`.
std::optional<long> ParseNumber(const char* text, long low, long high) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (text[0] == '\0' || *end != '\0' || number < low || number > high) {
    return std::nullopt;
  }
  return number;
}

// Shared by click, text and verb, whose ids all go through ParseControlId.
constexpr const char* kBadId = "ID must be a number from 0 to 65535";

// A dialog item's id as the commands take it: 0 to 65535.
std::optional<long> ParseControlId(const char* text) {
  return ParseNumber(text, 0, 0xFFFF);
}

// The id is parsed before the window is looked up, so a bad id exits 2 even when no such window
// runs.
int Click(const char* caption, const char* idText) {
  const std::optional<long> parsed = ParseControlId(idText);
  if (!parsed) {
    return Usage(kBadId);
  }
  const long id = *parsed;
  HWND hwnd = Find("", caption);
  if (hwnd == nullptr) {
    return kFailed;
  }
  if (!user::directory::ClickControl(hwnd, static_cast<int>(id))) {
    std::fprintf(stderr, "varnex-ctl: the window \"%s\" did not take the command %ld\n", caption,
                 id);
    return kFailed;
  }
  return kOk;
}

int Text(const char* caption, const char* idText, const char* text) {
  const std::optional<long> parsed = ParseControlId(idText);
  if (!parsed) {
    return Usage(kBadId);
  }
  const long id = *parsed;
  // Exactly 4096 bytes pass; 4097 is a usage error.
  if (std::strlen(text) > kMaxControlText) {
    return Usage("TEXT is longer than 4096 bytes");
  }
  HWND hwnd = Find("", caption);
  if (hwnd == nullptr) {
    return kFailed;
  }
  if (!user::directory::SetControlText(hwnd, static_cast<int>(id), text)) {
    std::fprintf(stderr, "varnex-ctl: the window \"%s\" has no control %ld\n", caption, id);
    return kFailed;
  }
  return kOk;
}

// click and rclick are sent as the button-up message alone, and dblclick as the double-click
// message alone.
int Tray(const char* caption, const char* event) {
  UINT mouse = 0;
  if (std::strcmp(event, "dblclick") == 0) {
    mouse = user::WM_LBUTTONDBLCLK;
  } else if (std::strcmp(event, "click") == 0) {
    mouse = user::WM_LBUTTONUP;
  } else if (std::strcmp(event, "rclick") == 0) {
    mouse = user::WM_RBUTTONUP;
  } else {
    return Usage("EVENT must be dblclick, click or rclick");
  }
  HWND hwnd = Find("", caption);
  if (hwnd == nullptr) {
    return kFailed;
  }
  if (!user::directory::NotifyIconEvent(hwnd, mouse)) {
    std::fprintf(stderr, "varnex-ctl: the window \"%s\" has no notification icon\n", caption);
    return kFailed;
  }
  return kOk;
}

// The verbs people name; any other verb by its number.
bool ParseVerb(const char* text, LONG* verb) {
  if (std::strcmp(text, "properties") == 0) {
    *verb = com::OLEIVERB_PROPERTIES;
    return true;
  }
  if (std::strcmp(text, "primary") == 0) {
    *verb = com::OLEIVERB_PRIMARY;
    return true;
  }
  const std::optional<long> number = ParseNumber(text, -32768, 32767);
  if (!number) {
    return false;
  }
  *verb = static_cast<LONG>(*number);
  return true;
}

// Checks the id, then the verb, then the window, so usage errors come before any lookup.
// kNoWindow, for a window that was found but is gone when the request is made, falls through to
// the message after the switch.
int Verb(const char* caption, const char* idText, const char* verbText) {
  const std::optional<long> parsed = ParseControlId(idText);
  if (!parsed) {
    return Usage(kBadId);
  }
  const long id = *parsed;
  LONG verb = 0;
  if (!ParseVerb(verbText, &verb)) {
    return Usage("VERB must be properties, primary or a number from -32768 to 32767");
  }
  HWND hwnd = Find("", caption);
  if (hwnd == nullptr) {
    return kFailed;
  }
  switch (user::directory::RequestControlVerb(hwnd, static_cast<int>(id), verb)) {
    case user::directory::VerbRequest::kStarted:
      return kOk;
    case user::directory::VerbRequest::kNoControl:
      std::fprintf(stderr, "varnex-ctl: the window \"%s\" hosts no control with id %ld\n", caption,
                   id);
      return kFailed;
    case user::directory::VerbRequest::kNoVerbs:
      std::fprintf(stderr, "varnex-ctl: the control %ld of \"%s\" takes no verbs\n", id, caption);
      return kFailed;
    case user::directory::VerbRequest::kNoWindow:
      break;
  }
  std::fprintf(stderr, "varnex-ctl: the window \"%s\" is gone\n", caption);
  return kFailed;
}

// Sent with SendMessageA, so the command returns only after the window's handler has run; lParam
// is 0 for both events.
int Power(const char* event, const char* caption) {
  WPARAM code = 0;
  if (std::strcmp(event, "suspend") == 0) {
    code = user::PBT_APMSUSPEND;
  } else if (std::strcmp(event, "resume") == 0) {
    code = user::PBT_APMRESUMESUSPEND;
  } else {
    return Usage("EVENT must be suspend or resume");
  }
  HWND hwnd = Find("", caption);
  if (hwnd == nullptr) {
    return kFailed;
  }
  user::SendMessageA(hwnd, user::WM_POWERBROADCAST, code, 0);
  return kOk;
}

}  // namespace

// Each command is matched together with its exact argument count, so "close X" with one argument
// falls to the final usage error. args counts the words after the command, and hold passes all of
// them to Hold, which checks them itself.
int main(int argc, char** argv) {
  if (argc < 2) {
    return Usage("a command is missing");
  }
  const std::string command = argv[1];
  const int args = argc - 2;
  if (command == "--help" || command == "-h" || command == "help") {
    PrintHelp(stdout);
    return kOk;
  }
  if (command == "windows" && args == 0) {
    return Windows();
  }
  if (command == "close" && args == 2) {
    return Close(argv[2], argv[3]);
  }
  if ((command == "show" || command == "hide") && args == 1) {
    return Show(argv[2], command == "show" ? user::SW_SHOW : user::SW_HIDE);
  }
  if (command == "click" && args == 2) {
    return Click(argv[2], argv[3]);
  }
  if (command == "text" && args == 3) {
    return Text(argv[2], argv[3], argv[4]);
  }
  if (command == "verb" && args == 3) {
    return Verb(argv[2], argv[3], argv[4]);
  }
  if (command == "tray" && args == 2) {
    return Tray(argv[2], argv[3]);
  }
  if (command == "power" && (args == 1 || args == 2)) {
    // Without a caption, the power event goes to the suite's default window caption.
    return Power(argv[2], args == 2 ? argv[3] : "Halvent");
  }
  if (command == "status" && args == 0) {
    return ctl::Status();
  }
  if (command == "hold") {
    return ctl::Hold(args, argv + 2);
  }
  if (command == "key" && args == 1) {
    return ctl::Key(argv[2]);
  }
  return Usage(("unknown command or wrong number of arguments: " + command).c_str());
}
