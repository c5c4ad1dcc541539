// varnex-player: stands in for the media player and for its plug-in that
// loads SonviraHelper. Its player windows answer the helper's queries from
// a desktop media player (MPRIS2) or from a script file, and pass the
// helper's commands on.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hosts/player/internal/HostWindow.h"
#include "hosts/player/internal/MprisSource.h"
#include "hosts/player/internal/PlayerThread.h"
#include "hosts/player/internal/ScriptSource.h"
#include "platform/com/Com.h"
#include "platform/shell/Library.h"
#include "platform/shell/Shell.h"
#include "platform/user/Interrupts.h"
#include "platform/user/User.h"
#include "plugins/sonvirahelper/PlayerQueries.h"
#include "plugins/sonvirahelper/SonviraHelper.h"

namespace {

constexpr char kProgram[] = "varnex-player";
constexpr char kLibraryName[] = "libsonvirahelper.so";
constexpr UINT kRefreshMs = 200;

void PrintHelp(std::FILE* out) {
  std::fputs(
      "usage: varnex-player [--mpris [NAME] | --script FILE [--log FILE]] [--plugin PATH]\n"
      "       varnex-player --config [--plugin PATH]\n"
      "\n"
      "Shows what a media player plays on the Varnex display module: it loads the\n"
      "media-player helper SonviraHelper (libsonvirahelper.so, beside the programs\n"
      "or given with --plugin), which takes the display and shows the title, the\n"
      "time played, the rates and, for local files, a progress bar, and turns the\n"
      "remote control's keys into player commands (Play, Pause, Stop, Next,\n"
      "Previous, VolumeUp, VolumeDown, FastForward, Rewind in VarnexRemote.ini).\n"
      "\n"
      "  --mpris [NAME]   follow a desktop media player over D-Bus (the default):\n"
      "                   org.mpris.MediaPlayer2.NAME, or without NAME the one\n"
      "                   that plays (else the first); a paused one stays followed\n"
      "                   until another starts playing. Without any player it\n"
      "                   shows an idle screen and picks one up when it appears.\n"
      "  --script FILE    answer from FILE, lines of \"query value\" (samplerate,\n"
      "                   bitrate, channels, position in ms, index, version,\n"
      "                   editor named|class, file, title, length m:ss), read again\n"
      "                   whenever it changes; every command the player receives\n"
      "                   is appended to the log (--log FILE, default FILE.log).\n"
      "  --plugin PATH    the helper library to load.\n"
      "  --config         show the helper's info screen (of the running\n"
      "                   varnex-player when there is one) and end.\n"
      "  -h, --help       this text.\n"
      "\n"
      "Starting varnex-player while it runs opens the info screen of the running\n"
      "one. Ctrl-C, SIGTERM, or another program taking the display end it: the\n"
      "display blanks, switches off and goes to the default display application.\n"
      "\n"
      "Exit status: 0 ended, 1 the helper could not be loaded or started, 2 bad\n"
      "usage.\n",
      out);
}

struct Options {
  bool mpris = true;
  std::string mprisName;
  std::string script;
  std::string log;
  std::string plugin;
  bool config = false;
};

// Parses the command line; nullopt (after a message) on bad usage.
std::optional<Options> ParseOptions(int argc, char** argv, bool* help) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A following argument counts as a value only if it does not start with '-', so "--mpris
    // --config" leaves the name empty and reads --config as its own option.
    const bool hasValue = i + 1 < argc && argv[i + 1][0] != '-';
    if (arg == "--help" || arg == "-h") {
      *help = true;
      return options;
    } else if (arg == "--mpris") {
      options.mpris = true;
      if (hasValue) options.mprisName = argv[++i];
    } else if (arg == "--script" && hasValue) {
      options.mpris = false;
      options.script = argv[++i];
    } else if (arg == "--log" && hasValue) {
      options.log = argv[++i];
    } else if (arg == "--plugin" && hasValue) {
      options.plugin = argv[++i];
    } else if (arg == "--config") {
      options.config = true;
    } else {
      // For example, a trailing "--script" gets "missing value or unknown option", while
      // "--frobnicate x" gets "unknown argument" because a value follows it.
      std::fprintf(stderr, "%s: %s '%s'\n\n", kProgram,
                   arg.rfind("--", 0) == 0 && !hasValue ? "missing value or unknown option"
                                                        : "unknown argument",
                   arg.c_str());
      return std::nullopt;
    }
  }
  return options;
}

// The helper beside the programs: in the same folder, or in ../lib.
std::string DefaultPlugin() {
  // The executable's own path is taken with a null module handle.
  char self[MAX_PATH] = {};
  shell::GetModuleFileNameA(nullptr, self, MAX_PATH);
  const std::filesystem::path folder = std::filesystem::path(self).parent_path();
  for (const auto& candidate :
       {folder / kLibraryName, folder.parent_path() / "lib" / kLibraryName}) {
    if (std::filesystem::exists(candidate)) return candidate.string();
  }
  // If neither candidate exists, the same-folder path is returned, so the load failure message
  // names a concrete file.
  return (folder / kLibraryName).string();
}

// The loaded helper and its three entries.
struct Helper {
  HMODULE module = nullptr;
  SonviraHelperInitFn init = nullptr;
  SonviraHelperQuitFn quit = nullptr;
  SonviraHelperConfigFn config = nullptr;

  // Load succeeds only when the library loads and all three entry points resolve.
  bool Load(const std::string& path) {
    module = shell::LoadLibraryA(path.c_str());
    if (module == nullptr) {
      std::fprintf(stderr, "%s: %s\n", kProgram, shell::LastLoadErrorText().c_str());
      return false;
    }
    init =
        reinterpret_cast<SonviraHelperInitFn>(shell::GetProcAddress(module, "SonviraHelper_Init"));
    quit =
        reinterpret_cast<SonviraHelperQuitFn>(shell::GetProcAddress(module, "SonviraHelper_Quit"));
    config = reinterpret_cast<SonviraHelperConfigFn>(
        shell::GetProcAddress(module, "SonviraHelper_Config"));
    if (init == nullptr || quit == nullptr || config == nullptr) {
      std::fprintf(stderr, "%s: %s lacks SonviraHelper_Init, _Quit or _Config\n", kProgram,
                   path.c_str());
      return false;
    }
    return true;
  }

  // Lets go of the library, and gives a drawing thread that outlived Quit
  // (it keeps the library loaded) a moment to end before the program does;
  // this thread's messages are handled meanwhile.
  void Unload() {
    if (module == nullptr) return;
    // The address of an entry point inside the library marks it, so the loop can tell when the
    // library has really left the process.
    const auto anchor = reinterpret_cast<const void*>(init);
    shell::FreeLibrary(module);
    module = nullptr;
    // This waits at most 400 × 5 ms, about two seconds, and stops early once no module covers the
    // marked address.
    for (int i = 0; i < 400 && shell::ModuleFromAddress(anchor) != nullptr; ++i) {
      user::MSG msg{};
      while (user::PeekMessageA(&msg, nullptr, 0, 0, user::PM_REMOVE)) user::DispatchMessageA(&msg);
      shell::Sleep(5);
    }
  }
};

// Makes the player's source on the player's thread.
player::PlayerThread::MakeSource SourceMaker(const Options& options) {
  // Each returned maker copies the values it needs, because it runs later on the player's thread.
  if (options.mpris) {
    return [name = options.mprisName]() -> std::unique_ptr<player::PlayerSource> {
      auto mpris = std::make_unique<player::MprisSource>(name);
      if (!mpris->Connected()) {
        std::fprintf(stderr,
                     "%s: no D-Bus session bus (DBUS_SESSION_BUS_ADDRESS); showing an "
                     "idle player\n",
                     kProgram);
      }
      return mpris;
    };
  }
  // The log defaults to the script path plus ".log", so "player.txt" logs to "player.txt.log".
  const std::string log = options.log.empty() ? options.script + ".log" : options.log;
  return [script = options.script, log]() -> std::unique_ptr<player::PlayerSource> {
    auto source = std::make_unique<player::ScriptSource>(script, log);
    if (!source->Readable()) {
      std::fprintf(stderr, "%s: cannot read the script %s; waiting for it\n", kProgram,
                   script.c_str());
    }
    return source;
  };
}

// With VARNEX_PLAYER_FRAME_LOG set, the moment (steady clock, ms) each
// screen the helper composes starts, one line each: the pace of its drawing
// cycles, seen from the player.
std::function<void()> FrameLogger() {
  const char* path = std::getenv("VARNEX_PLAYER_FRAME_LOG");
  // When the variable is unset or empty, the logger is an empty function.
  if (path == nullptr || *path == '\0') return {};
  return [log = std::string(path)] {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The file is reopened in append mode for each frame, so every call adds exactly one line.
    std::ofstream(log, std::ios::app)
        << std::chrono::duration_cast<std::chrono::milliseconds>(now).count() << '\n';
  };
}

int RunPlayer(const Options& options, Helper& helper) {
  // The player is emplaced after the host window. The host's callback refers to the player, and
  // the player needs the host's window handle.
  std::optional<player::PlayerThread> player;
  // The callback runs the helper's info screen after hiding the player's main window.
  player::HostWindow host([&] {
    user::ShowWindow(player->Main(), user::SW_HIDE);
    helper.config();
  });
  // The MPRIS2 source keeps itself up to date; a script is looked at again
  // every so often.
  player.emplace(SourceMaker(options), host.Create() ? host.Hwnd() : nullptr,
                 options.mpris ? 0 : kRefreshMs, FrameLogger());
  // A failed host Create passes a null handle to the player, so both failures surface here
  // together.
  if (host.Hwnd() == nullptr || player->Main() == nullptr) {
    std::fprintf(stderr, "%s: the player's windows could not be created\n", kProgram);
    return 1;
  }
  user::InterruptWatch interrupts(host.Hwnd());

  // Init gets the player's main window only after both windows and the interrupt watch exist.
  helper.init(player->Main());
  user::MSG msg{};
  while (user::GetMessageA(&msg, nullptr, 0, 0) > 0) user::DispatchMessageA(&msg);
  // The one end sequence, whichever request ended the loop.
  helper.quit();
  // Unloading here means main's later Unload returns at once, because module is then null.
  helper.Unload();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool help = false;
  // The help flag is checked first, because ParseOptions returns options rather than nullopt when
  // it stops at -h.
  const std::optional<Options> options = ParseOptions(argc, argv, &help);
  if (help) {
    PrintHelp(stdout);
    return 0;
  }
  if (!options) {
    PrintHelp(stderr);
    return 2;
  }

  // A running varnex-player opens its info screen instead.
  if (HWND running = user::FindWindowA(sonvira::kPlayerClass, nullptr); running != nullptr) {
    user::ShowWindow(running, user::SW_SHOW);
    std::printf("%s: the running player shows its info screen\n", kProgram);
    return 0;
  }

  user::CatchInterrupts();
  com::CoInitialize(nullptr);
  Helper helper;
  // The status stays 1 when the helper cannot be loaded.
  int status = 1;
  if (helper.Load(options->plugin.empty() ? DefaultPlugin() : options->plugin)) {
    if (options->config) {
      helper.config();
      status = 0;
    } else {
      status = RunPlayer(*options, helper);
    }
    // Reached on both the config and player paths. After RunPlayer, this call does nothing.
    helper.Unload();
  }
  // Pairs with the CoInitialize above, and runs whether or not the helper loaded.
  com::CoUninitialize();
  return status;
}
