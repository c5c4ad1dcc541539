// varnex-tv: the TV program that Telvane plugs into, for Linux. Its main
// window ("TfrmMain", "DVB Viewer") receives the plug-in's commands, its
// automation object answers the plug-in's questions, both from VDR over
// SVDRP or from a script file. It loads libtelvane.so, hands it the main
// window and unloads it at its end.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "hosts/tv/TvAutomation.h"
#include "hosts/tv/internal/ScriptSource.h"
#include "hosts/tv/internal/SvdrpClient.h"
#include "hosts/tv/internal/VdrSource.h"
#include "platform/com/Com.h"
#include "platform/com/RunningObjects.h"
#include "platform/shell/Library.h"
#include "platform/shell/Shell.h"
#include "platform/user/Interrupts.h"
#include "platform/user/User.h"
#include "plugins/telvane/Telvane.h"
#include "plugins/telvane/TelvaneCommands.h"

namespace {

// Used when --vdr is not given, and parsed by ParseHostPort like a given value, so it must stay in
// HOST:PORT form.
constexpr char kDefaultVdr[] = "127.0.0.1:6419";
constexpr char kPluginFile[] = "libtelvane.so";

// Filled by ParseOptions and then completed in main: an empty plugin becomes DefaultPluginPath(),
// an empty actionLog becomes the script plus ".actions", and an empty script means the answers
// come from VDR.
struct Options {
  std::string vdr = kDefaultVdr;
  std::string script;
  std::string actionLog;
  std::string plugin;
  bool automation = true;
  bool help = false;
};

// What the main window's procedure needs.
struct Host {
  tvhost::TvSource* source = nullptr;
  HMODULE plugin = nullptr;
};
// Global because MainWindowProc gets only window-message arguments; main sets source before the
// window exists and plugin only after loading the library.
Host g_host;

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: varnex-tv [--vdr HOST:PORT | --script FILE [--action-log FILE]]\n"
      "                 [--no-automation] [--plugin PATH] [--help]\n"
      "\n"
      "The TV program for the Telvane plug-in: it shows what VDR plays on the\n"
      "Varnex display module and steers VDR from the module's remote control.\n"
      "Its main window (class \"TfrmMain\", caption \"DVB Viewer\") receives the\n"
      "plug-in's commands; its automation object, the running object of\n"
      "\"DVBViewerServer.DVBViewer\", answers the plug-in's questions.\n"
      "\n"
      "  --vdr HOST:PORT    VDR's SVDRP port (default 127.0.0.1:6419; an IPv6 address\n"
      "                     in brackets: [::1]:6419): the channel number, the\n"
      "                     running broadcast's title and progress; remote keys\n"
      "                     become HITK keys. VDR must list this host in its\n"
      "                     svdrphosts.conf. While VDR cannot be reached the TV is\n"
      "                     idle (one message on standard error). A key VDR could\n"
      "                     not take within 2 s of its press is dropped.\n"
      "  --script FILE      answers from FILE instead (\"name=value\" lines: channel,\n"
      "                     dvd, media, answers, and data-manager keys such as\n"
      "                     #TV.Now.title, #TV.Now.Percentage, #percentage), read\n"
      "                     again when it changes; every command received is\n"
      "                     appended as \"action N\" to the action log\n"
      "  --action-log FILE  the action log (default: FILE of --script + \".actions\")\n"
      "  --no-automation    start without the automation object\n"
      "  --plugin PATH      the plug-in library (default: libtelvane.so beside the\n"
      "                     program or in ../lib)\n"
      "\n"
      "Ctrl+C or SIGTERM unload the plug-in (it gives the display back and\n"
      "starts the default display application) and end the program; so does a\n"
      "close request to the main window (another program taking the display).\n"
      "Exit status: 0 ended, 1 could not start, 2 bad usage.\n",
      out);
}

// Returns 2, the exit status for bad usage, so main can return its result directly.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "varnex-tv: %s\n\n", problem.c_str());
  PrintUsage(stderr);
  return 2;
}

// GetModuleFileNameA with no module gives the program's own path. Beside the program is tried
// before ../lib, and the first that exists is normalised so "bin/../lib" collapses. When neither
// exists, the path beside the program is returned, so the later load error names that file. The
// error_code overload of exists makes an unreadable folder count as absent rather than throw.
std::string DefaultPluginPath() {
  char program[MAX_PATH] = {};
  shell::GetModuleFileNameA(nullptr, program, MAX_PATH);
  const std::filesystem::path folder = std::filesystem::path(program).parent_path();
  for (const auto& candidate : {folder / kPluginFile, folder / ".." / "lib" / kPluginFile}) {
    std::error_code ec;
    if (std::filesystem::exists(candidate, ec)) return candidate.lexically_normal().string();
  }
  return (folder / kPluginFile).string();
}

// The plug-in's four texts on one line.
std::string PluginTexts(HMODULE plugin) {
  std::string line;
  for (const char* name : {telvane::kPluginNameExport, telvane::kVersionExport,
                           telvane::kLibTypExport, telvane::kCopyrightExport}) {
    const auto text = reinterpret_cast<telvane::PluginTextFn>(shell::GetProcAddress(plugin, name));
    const char* value = text != nullptr ? text() : nullptr;
    if (!line.empty()) line += std::strcmp(name, telvane::kCopyrightExport) == 0 ? ", " : " ";
    line += std::strcmp(name, telvane::kLibTypExport) == 0 ? "(" : "";
    line += value != nullptr ? value : "?";
    line += std::strcmp(name, telvane::kLibTypExport) == 0 ? ")" : "";
  }
  return line;
}

// Clearing the handle keeps the call after the message loop from freeing a library already freed
// on WM_CLOSE.
void UnloadPlugin() {
  if (g_host.plugin != nullptr) shell::FreeLibrary(g_host.plugin);
  g_host.plugin = nullptr;
}

LRESULT MainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // Only the expected wParam makes lParam an action number for the source; any other wParam is
    // swallowed with 0 as well.
    case telvane::kHostCommandMessage:
      if (wParam == telvane::kHostCommandParam && g_host.source != nullptr) {
        g_host.source->Act(static_cast<int>(lParam));
      }
      return 0;
    case user::WM_CLOSE:
      // The plug-in ends first, while the window it hangs on still exists.
      UnloadPlugin();
      user::DestroyWindow(hwnd);
      return 0;
    case user::WM_DESTROY:
      // The quit message makes GetMessageA return 0, which ends the loop in main.
      user::PostQuitMessage(0);
      return 0;
    default:
      return user::DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

// Stops at the first problem, leaving its text in *problem. A repeated option keeps its last
// value, and --help does not stop parsing, so a later bad argument still gives the usage error.
bool ParseOptions(int argc, char** argv, Options* options, std::string* problem) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument whatever it is, so "--vdr --help" sets vdr to "--help"; the
    // increment makes the loop skip the value.
    const auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *problem = arg + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      options->help = true;
    } else if (arg == "--vdr") {
      if (!value(&options->vdr)) return false;
    } else if (arg == "--script") {
      if (!value(&options->script)) return false;
    } else if (arg == "--action-log") {
      if (!value(&options->actionLog)) return false;
    } else if (arg == "--plugin") {
      if (!value(&options->plugin)) return false;
    } else if (arg == "--no-automation") {
      options->automation = false;
    } else {
      *problem = "unknown argument '" + arg + "'";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string problem;
  if (!ParseOptions(argc, argv, &options, &problem)) return Usage(problem);
  // Resolved before --help is handled, so the help can report the library that would be loaded.
  if (options.plugin.empty()) options.plugin = DefaultPluginPath();
  if (options.help) {
    PrintUsage(stdout);
    // With --help the plug-in is loaded only to print its texts and is freed at once; the exit
    // status is 0 whether or not it loads.
    if (const HMODULE plugin = shell::LoadLibraryA(options.plugin.c_str())) {
      std::printf("\nPlug-in %s: %s\n", options.plugin.c_str(), PluginTexts(plugin).c_str());
      shell::FreeLibrary(plugin);
    } else {
      std::printf("\nPlug-in %s: not loaded (%s)\n", options.plugin.c_str(),
                  shell::LastLoadErrorText().c_str());
    }
    return 0;
  }

  // Where the answers come from.
  std::unique_ptr<tvhost::TvSource> source;
  // A script wins over --vdr, whose value is then not even checked.
  if (!options.script.empty()) {
    if (options.actionLog.empty()) options.actionLog = options.script + ".actions";
    source = std::make_unique<tvhost::ScriptSource>(options.script, options.actionLog);
  } else {
    std::string host;
    int port = 0;
    if (!tvhost::ParseHostPort(options.vdr, &host, &port)) {
      return Usage("--vdr wants HOST:PORT, not '" + options.vdr + "'");
    }
    source = std::make_unique<tvhost::VdrSource>(host, port);
  }
  // The source outlives every message the window handles: the unique_ptr is released only when
  // main returns, after the loop.
  g_host.source = source.get();

  // COM must be initialised before the automation object is created and registered; both exits
  // after this point balance it with CoUninitialize.
  com::CoInitialize(nullptr);
  user::CatchInterrupts();

  // The main window.
  user::WNDCLASSA wc{};
  wc.lpfnWndProc = MainWindowProc;
  wc.lpszClassName = "TfrmMain";
  user::RegisterClassA(&wc);
  const HWND main = user::CreateWindowExA(0, "TfrmMain", "DVB Viewer", user::WS_VISIBLE, 0, 0, 640,
                                          480, nullptr, nullptr, nullptr, nullptr);
  if (main == nullptr) {
    std::fprintf(stderr, "varnex-tv: the main window could not be created\n");
    com::CoUninitialize();
    return 1;
  }
  // The watch is given the main window's handle, so it can only be created once that window
  // exists.
  const user::InterruptWatch interrupts(main);

  // The automation object.
  com::Ptr<com::IDispatch> application = tvhost::NewTvApplication(*source);
  // A cookie of 0 means nothing was registered, and the revoke at the end is skipped.
  DWORD cookie = 0;
  if (options.automation) {
    std::string error;
    if (!tvhost::RegisterTvApplication(application.Get(), &cookie, &error)) {
      std::fprintf(stderr, "varnex-tv: %s; the plug-in will show the clock only\n", error.c_str());
    }
  }

  // The plug-in.
  g_host.plugin = shell::LoadLibraryA(options.plugin.c_str());
  // A missing plug-in is not fatal: the window and the automation object keep working without it.
  if (g_host.plugin == nullptr) {
    std::fprintf(stderr, "varnex-tv: %s; going on without it\n",
                 shell::LastLoadErrorText().c_str());
  } else {
    std::printf("varnex-tv: plug-in %s\n", PluginTexts(g_host.plugin).c_str());
    std::fflush(stdout);
    // The export is optional; when present, the plug-in gets the main window, where its commands
    // arrive as kHostCommandMessage.
    if (const auto setAppHandle = reinterpret_cast<telvane::SetAppHandleFn>(
            shell::GetProcAddress(g_host.plugin, telvane::kSetAppHandleExport))) {
      setAppHandle(main, 0);
    }
  }

  user::MSG msg{};
  // GetMessageA returns 0 on the quit message and -1 on failure; either ends the loop.
  while (user::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    user::TranslateMessage(&msg);
    user::DispatchMessageA(&msg);
  }

  // Reached also after an interrupt. The plug-in goes first, then the registration, and the
  // application object is released before COM is uninitialised.
  UnloadPlugin();
  if (cookie != 0) com::RevokeActiveObject(cookie, nullptr);
  application = nullptr;
  com::CoUninitialize();
  return 0;
}
