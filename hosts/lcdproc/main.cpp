// varnex-lcdproc: an LCDproc server on the display module, so that the
// programs people already run with a display like this (lcdproc, Kodi's
// LCDproc add-on, MythTV, mpdlcd, …) show on it and take its remote. It is
// a client of the suite like the others: it takes the display through the
// display lock while its clients have a screen of priority info or higher,
// and gives it back when they have none.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>

#include "clientkit/ControlSetup.h"
#include "clientkit/ProgramWindow.h"
#include "hosts/lcdproc/internal/DisplayTurns.h"
#include "hosts/lcdproc/internal/LcdServer.h"
#include "hosts/lcdproc/internal/Renderer.h"
#include "platform/com/Com.h"
#include "platform/file/FileWatch.h"
#include "platform/shell/Shell.h"
#include "platform/sys/Sys.h"
#include "platform/user/EventLoop.h"
#include "platform/user/Interrupts.h"
#include "platform/user/User.h"

namespace {

// Class and caption together are what main looks up with FindWindowA before it binds the port, so
// a second start finds the running instance and posts kMsgTakeDisplay to it instead of failing on
// a port already in use.
constexpr char kWindowClass[] = "VarnexLcdproc";
constexpr char kWindowCaption[] = "varnex-lcdproc";
constexpr int kDefaultPort = 13666;
constexpr char kDefaultBind[] = "127.0.0.1";
// The id that WM_TIMER carries in wParam; MainWindowProc runs OnTick only for this timer.
constexpr UINT_PTR kTickTimer = 1;
// That is eight ticks a second, but ShowClock rebuilds the clock only when the second changes, so
// the clock layout is built about once a second.
constexpr UINT kTickMs = 125;  // LCDproc's 1/8 s
// Posted by a second start: take the display.
constexpr UINT kMsgTakeDisplay = 0x8000 + 12;

// ParseOptions fills this. Setting help does not stop the parsing, so a later bad argument still
// gives the usage error and status 2.
struct Options {
  int port = kDefaultPort;
  std::string bind = kDefaultBind;
  bool help = false;
};

// What the program window's procedure reaches.
struct Program {
  // server and turns are set only between setup and the end of the message loop in main. The
  // window procedure checks them for null before each use, so a message handled outside that span
  // does nothing.
  lcdproc::LcdServer* server = nullptr;
  lcdproc::DisplayTurns* turns = nullptr;
  // held mirrors the wParam of the last kMsgHeld. defaultApp is read from turns at start and again
  // at each kMsgHeld.
  bool held = false;
  bool defaultApp = false;
  // Holds the tm_sec of the clock last drawn, or -1 while no clock is shown. OnTick tests it for
  // >= 0 to know that an idle layout has to be cleared.
  int clockSecond = -1;
};
Program g_program;

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: varnex-lcdproc [--port N] [--bind ADDRESS] [--help]\n"
      "\n"
      "An LCDproc server on the Varnex display module: programs that speak the\n"
      "LCDproc client protocol (lcdproc, lcdexec, Kodi's LCDproc add-on, MythTV,\n"
      "mpdlcd, ...) show their screens on it, 21 x 8 characters of 6 x 8 pixels,\n"
      "and receive the remote's keys they ask for.\n"
      "\n"
      "  --port N          the TCP port (default 13666)\n"
      "  --bind ADDRESS    the address to listen on (default 127.0.0.1; ::1,\n"
      "                    0.0.0.0 and :: work too)\n"
      "\n"
      "It takes the display while a client has a screen of priority info or\n"
      "higher and the display is free or held by the default application\n"
      "(Varnex.ini [General] DefaultApp); an alert screen takes it from any\n"
      "program. It gives the display back when no such screen is left (blank,\n"
      "off, the default application started), unless it is itself the default\n"
      "application: it then shows the time. When another program takes the\n"
      "display it lets go and serves on. Remote keys are named by their\n"
      "function name in VarnexRemote.ini [Keys]; Up, Down, Left, Right, Ok and\n"
      "Exit become LCDproc's Up, Down, Left, Right, Enter and Escape.\n"
      "\n"
      "Starting varnex-lcdproc while it runs asks the running one to take the\n"
      "display, and ends. Ctrl+C or SIGTERM end it: it gives the display back.\n"
      "Exit status: 0 ended, 1 could not start (the port in use, the display\n"
      "controls not registered), 2 bad usage.\n",
      out);
}

// Writes the problem and then the usage text to stderr, and returns 2, which main passes on as the
// exit status for bad usage.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "varnex-lcdproc: %s\n\n", problem.c_str());
  PrintUsage(stderr);
  return 2;
}

// Stops at the first problem and writes its text to *problem. The "needs a value" branch is tested
// before the option branches, so a trailing "--port" or "--bind" is refused without reading past
// argv.
bool ParseOptions(int argc, char** argv, Options* options, std::string* problem) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options->help = true;
    } else if ((arg == "--port" || arg == "--bind") && i + 1 >= argc) {
      *problem = arg + " needs a value";
      return false;
    } else if (arg == "--port") {
      char* end = nullptr;
      // argv[++i] both reads the value and steps past it, so the loop's ++i lands on the next
      // argument. For example, "80x" leaves end at 'x' and is refused. An empty value is caught by
      // the first test. The range test refuses 0, negatives and anything above 65535, including a
      // value so large that strtol clamps it.
      const long port = std::strtol(argv[++i], &end, 10);
      if (*argv[i] == '\0' || *end != '\0' || port < 1 || port > 65535) {
        *problem = std::string("--port wants a number from 1 to 65535, not '") + argv[i] + "'";
        return false;
      }
      options->port = static_cast<int>(port);
    } else if (arg == "--bind") {
      // The address is not checked here; LcdServer::Create in main is the first thing that uses
      // it.
      options->bind = argv[++i];
    } else {
      *problem = "unknown argument '" + arg + "'";
      return false;
    }
  }
  return true;
}

// LCDproc's names for the suite's key names.
std::string LcdprocKeyName(const std::string& function) {
  if (function == "Ok") return "Enter";
  if (function == "Exit") return "Escape";
  return function;
}

// The time a default application shows without screens, once a second.
void ShowClock() {
  const std::int64_t now = sys::_time64(nullptr);
  std::tm local{};
  // Returns without drawing when the local time cannot be had or the second has not changed since
  // the last drawing.
  if (sys::_localtime64_s(&local, &now) != 0 || local.tm_sec == g_program.clockSecond) return;
  g_program.clockSecond = local.tm_sec;
  char date[32] = {};
  sys::strftime(date, sizeof date, "%a %d %b %Y", &local);
  const lcdproc::Layout clock =
      lcdproc::ClockLayout(local.tm_hour, local.tm_min, local.tm_sec, date);
  g_program.server->SetIdleLayout(&clock);
}

// The clock shows only while this program holds the display, is the default application and no
// client screen makes a demand. When any of these stops being true, the idle layout is cleared
// once: clockSecond is set back to -1, so the next clock is drawn at once. Tick runs in every
// case.
void OnTick() {
  lcdproc::LcdServer& server = *g_program.server;
  if (g_program.held && g_program.defaultApp && server.CurrentDemand() == lcdproc::Demand::kNone) {
    ShowClock();
  } else if (g_program.clockSecond >= 0) {
    g_program.clockSecond = -1;
    server.SetIdleLayout(nullptr);
  }
  server.Tick();
}

LRESULT MainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case user::WM_TIMER:
      if (wParam == kTickTimer && g_program.server != nullptr) OnTick();
      return 0;
    case lcdproc::kMsgHeld:
      // The nonzero test turns the wParam of kMsgHeld into held. SetVisible then follows it; the
      // server tests show that false sends "ignore" to the client whose screen is shown and true
      // sends "listen".
      g_program.held = wParam != 0;
      if (g_program.turns != nullptr) g_program.defaultApp = g_program.turns->IsDefaultApp();
      if (g_program.server != nullptr) g_program.server->SetVisible(g_program.held);
      return 0;
    case lcdproc::kMsgKeys:
      if (g_program.turns != nullptr && g_program.server != nullptr) {
        for (const std::string& name : g_program.turns->TakeKeys()) {
          // A key no client reserved waits for the LIRC socket.
          if (!name.empty()) g_program.server->RouteKey(LcdprocKeyName(name));
        }
      }
      return 0;
    // Posted by a second start in main; the request is handed to turns.
    case kMsgTakeDisplay:
      if (g_program.turns != nullptr) g_program.turns->TakeOnRequest();
      return 0;
    case user::WM_CLOSE:
      user::DestroyWindow(hwnd);
      return 0;
    // PostQuitMessage makes GetMessageA in main return 0, which ends the loop and leads to the end
    // sequence.
    case user::WM_DESTROY:
      user::PostQuitMessage(0);
      return 0;
    default:
      return user::DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

// Joins the application-data folder and the name with '/'; main uses it for the Varnex.lck holder
// record.
std::string SettingsFile(const char* name) {
  char folder[MAX_PATH] = {};
  shell::SHGetSpecialFolderPathA(nullptr, folder, shell::CSIDL_APPDATA, TRUE);
  return std::string(folder) + "/" + name;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string problem;
  if (!ParseOptions(argc, argv, &options, &problem)) return Usage(problem);
  if (options.help) {
    PrintUsage(stdout);
    return 0;
  }

  // Step 1: a running server is asked to take the display instead.
  if (const HWND running = user::FindWindowA(kWindowClass, kWindowCaption)) {
    // Exits 0 at once, without waiting for the running instance to act.
    user::PostMessageA(running, kMsgTakeDisplay, 0, 0);
    return 0;
  }

  // Step 2: the port.
  auto server = lcdproc::LcdServer::Create(options.bind, options.port);
  if (!server) {
    std::fprintf(stderr, "varnex-lcdproc: %s\n", server.Error().c_str());
    return 1;
  }

  // Step 3: the controls (an installed suite registers them at the first
  // run), the program's window, the display's turns.
  std::string setup;
  // The registration report comes back as text in setup; each of its lines is echoed to stderr
  // with the program's prefix.
  clientkit::RegisterControlsForUser(clientkit::InstalledModuleFolder(), setup);
  std::istringstream lines(setup);
  for (std::string line; std::getline(lines, line);) {
    std::fprintf(stderr, "varnex-lcdproc: %s\n", line.c_str());
  }
  // Paired with CoUninitialize as the last step, after the server has been released.
  com::CoInitialize(nullptr);
  user::CatchInterrupts();
  user::WNDCLASSA wc{};
  wc.lpfnWndProc = MainWindowProc;
  wc.lpszClassName = kWindowClass;
  user::RegisterClassA(&wc);
  const HWND window = user::CreateWindowExA(0, kWindowClass, kWindowCaption, 0, 0, 0, 320, 200,
                                            nullptr, nullptr, nullptr, nullptr);
  int status = 0;
  {
    // Constructed before the window is checked and scoped to this block, so it is destroyed before
    // server->reset() even when the start fails.
    lcdproc::DisplayTurns turns(window, clientkit::ProgramPath());
    // If the window is null, the short-circuit means Start is never called.
    if (window == nullptr || !turns.Start()) {
      std::fprintf(stderr,
                   "varnex-lcdproc: the display's window could not be created; are the display "
                   "controls registered (varnex-regsvr liborvane.so libvarnexx.so)?\n");
      status = 1;
    } else {
      const user::InterruptWatch interrupts(window);
      // The callbacks below capture turns by reference. They are cleared in the end sequence
      // before turns leaves scope.
      g_program.server = server->get();
      g_program.turns = &turns;
      g_program.defaultApp = turns.IsDefaultApp();
      (*server)->onDemand = [&turns](lcdproc::Demand demand) { turns.Want(demand); };
      (*server)->onPicture = [&turns](HBITMAP picture) { turns.Show(picture); };
      // Step 4: the holder record, watched: a change may free the display.
      auto watch = file::FileWatch::Create(SettingsFile("Varnex.lck"));
      // 0 means no descriptor is watched; the end sequence unwatches only when this is nonzero.
      user::WatchId watchId = 0;
      if (watch) {
        watchId = user::WatchDescriptor(watch->Fd(), POLLIN, [&](short) {
          // Drain returning true is what calls HolderChanged; the lambda captures watch and turns
          // by reference.
          if (watch->Drain()) turns.HolderChanged();
        });
      } else {
        std::fprintf(stderr,
                     "varnex-lcdproc: %s; the display is looked at only as screens change\n",
                     watch.Error().c_str());
      }
      // The port printed is the one the server reports, not options.port. The flush makes the line
      // reach a reader of the pipe at once.
      std::printf("varnex-lcdproc: listening on %s port %d\n", options.bind.c_str(),
                  (*server)->Port());
      std::fflush(stdout);
      // Started only after the globals are set, so the first OnTick finds the server.
      user::SetTimer(window, kTickTimer, kTickMs, nullptr);

      user::MSG msg{};
      // The loop ends on WM_QUIT (0) or on an error (-1).
      while (user::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        user::TranslateMessage(&msg);
        user::DispatchMessageA(&msg);
      }

      // Step 5: the end sequence: the display given back.
      if (watchId != 0) user::UnwatchDescriptor(watchId);
      // The globals and callbacks are cleared before turns.End, so nothing the server or the
      // window does from here on reaches turns while it gives the display back.
      g_program.server = nullptr;
      g_program.turns = nullptr;
      (*server)->onDemand = nullptr;
      (*server)->onPicture = nullptr;
      turns.End();
    }
  }
  server->reset();
  com::CoUninitialize();
  return status;
}
