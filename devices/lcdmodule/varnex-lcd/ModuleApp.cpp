/*
 * Runs the simulated module on one EventLoop that serves the data socket, the control socket, the
 * signals and the keyboard; every path that changes what the module shows ends in Changed. Output
 * reports pass from DataServer through OnReport, may wait in a paced queue, and reach the module
 * model in Take, which also acknowledges them. Run alternates one loop round with finishing due
 * transfers and Refresh, which redraws the window or terminal view and writes PNG snapshots. Each
 * of these is throttled by deadlines that NextWake feeds back into the loop's wait.
 */
#include "devices/lcdmodule/varnex-lcd/ModuleApp.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "devices/lcdmodule/varnex-lcd/KeyTable.h"
#include "devices/lcdmodule/varnex-lcd/PngSnapshot.h"
#include "devices/lcdmodule/varnex-lcd/StateText.h"
#include "platform/hid/VirtualModuleProtocol.h"
#include "platform/user/EventLoop.h"
#include "platform/user/Presentation.h"

namespace lcdmodule {
namespace {

// At most one redraw per 40 ms, that is 25 per second.
constexpr auto kRedrawGap = std::chrono::milliseconds(40);
// A snapshot is written once changes pause for kPngSettle, but no later than kPngLatest after the
// first unsaved change.
constexpr auto kPngSettle = std::chrono::milliseconds(50);
constexpr auto kPngLatest = std::chrono::seconds(1);

// Bytes as two-digit lowercase hex separated by spaces, such as "0a ff 00"; byte holds a space,
// two digits and the NUL.
std::string Hex(const Report& report) {
  std::string text;
  char byte[4];
  for (std::uint8_t b : report) {
    std::snprintf(byte, sizeof(byte), text.empty() ? "%02x" : " %02x", b);
    text += byte;
  }
  return text;
}

// Accepts decimal or "0x"/"0X" hex of at most six characters and succeeds only for 0..127. "87"
// and "0x57" both give 87, "128" fails after its value is computed, and "0x" alone fails because
// 'x' is no decimal digit.
bool ParseCode(const std::string& text, unsigned& code) {
  if (text.empty() || text.size() > 6) {
    return false;
  }
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  unsigned value = 0;
  for (std::size_t i = hex ? 2 : 0; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
  }
  code = value;
  return value <= 127 && text.size() > (hex ? 2u : 0u);
}

}  // namespace

ModuleApp::ModuleApp(Options options)
    : m_options(std::move(options)),
      m_data(m_loop, hid::virtual_module::VirtualModuleSocketPath(), m_options.identity),
      m_control(m_loop, hid::virtual_module::VirtualModuleControlPath()),
      m_remote(m_options.rc5Address) {}

ModuleApp::~ModuleApp() {
  m_view.reset();  // the terminal's screen back before its settings
  m_raw.reset();
}

bool ModuleApp::Start(std::string& error) {
  // Step 1: signals arrive as a descriptor, so the loop ends cleanly and the
  // socket files are removed.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGWINCH);
  // SIGWINCH is in the set so terminal resizes also arrive through OnSignal. Ignoring SIGPIPE
  // makes writes to a closed peer return an error instead of ending the program.
  sigprocmask(SIG_BLOCK, &set, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  m_signals = Fd(::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC));
  if (!m_signals) {
    error = "cannot receive signals";
    return false;
  }
  m_loop.Watch(m_signals.Get(), POLLIN, [this](short) { OnSignal(); });

  // Step 2: the files the module writes.
  if (m_options.logFile && !m_log.Open(*m_options.logFile, error)) {
    return false;
  }
  // create_directories reports no error when the folder already exists, so is_directory is the
  // real test, and a path naming a plain file fails here.
  if (m_options.pngDir) {
    std::error_code ec;
    std::filesystem::create_directories(*m_options.pngDir, ec);
    if (!std::filesystem::is_directory(*m_options.pngDir)) {
      error = "cannot make the snapshot folder '" + m_options.pngDir->native() + "'" +
              (ec ? ": " + ec.message() : "");
      return false;
    }
  }

  // Step 3: the sockets. The runtime folder may be missing when neither it
  // nor a private folder in /tmp could be made.
  const auto path = hid::virtual_module::VirtualModuleSocketPath();
  if (!path.is_absolute()) {
    error = "no private runtime folder for the socket (set XDG_RUNTIME_DIR or VARNEX_LCD_SOCKET)";
    return false;
  }
  // Callbacks are set before Open and Plug, so no command or report can arrive without a handler.
  m_control.onCommand = [this](const std::string& line) { return OnCommand(line); };
  if (!m_control.Open(error)) {
    return false;
  }
  m_data.onReport = [this](DataServer::ClientId client, const Report& report) {
    OnReport(client, report);
  };
  m_data.onEvent = [this](const std::string& text) {
    m_log.Event(text);
    Changed();
  };
  if (!Plug(error)) {
    return false;
  }

  // Step 4: the window, or the terminal view and, with a keyboard, the
  // remote control.
  const bool terminalOut = ::isatty(STDOUT_FILENO) != 0;
  // A window, chosen outright or because auto mode finds a desktop, rules out the terminal view;
  // the terminal view needs its own choice or, in auto mode, a terminal on stdout.
  if (m_options.view == ViewMode::kWindow ||
      (m_options.view == ViewMode::kAuto && user::DesktopWanted())) {
    if (!StartWindow()) {
      error = "the module's window cannot be made";
      return false;
    }
  } else if (m_options.view == ViewMode::kTerminal ||
             (m_options.view == ViewMode::kAuto && terminalOut)) {
    m_view = std::make_unique<TerminalView>(STDOUT_FILENO);
    // The keyboard is read only when stdin is a terminal that RawTerminal switched to raw mode;
    // otherwise the view only displays.
    if (::isatty(STDIN_FILENO) != 0) {
      m_raw = std::make_unique<RawTerminal>(STDIN_FILENO);
      if (m_raw->IsActive()) {
        m_loop.Watch(STDIN_FILENO, POLLIN, [this](short) { OnKeyboard(); });
      }
    }
    m_view->Begin();
  }
  // Marks everything changed, so the first rounds draw the initial screen and, with a snapshot
  // folder, write the first PNG.
  Changed();
  return true;
}

bool ModuleApp::StartWindow() {
  WindowView::Actions actions;
  // Window keys go through the same SendKey as the control socket. Only failures are shown here,
  // because on success SendKey has set m_lastKey already; substr drops "error: " and the trailing
  // newline, so "error: the module is unplugged\n" leaves "the module is unplugged".
  actions.key = [this](std::uint8_t command) {
    const std::string answer = SendKey(m_remote.Press(command));
    if (answer.rfind("error: ", 0) == 0) {
      m_lastKey = answer.substr(7, answer.size() - 8);
      Changed();
    }
  };
  actions.plugOrUnplug = [this] {
    std::string error;
    if (m_data.IsPluggedIn()) {
      Unplug();
    } else if (!Plug(error)) {
      m_lastKey = error;
      Changed();
    }
  };
  actions.quit = [this] { m_quit = true; };
  // Create gives null when no window can be made, and Start then fails.
  m_window = WindowView::Create(m_options.scale, std::move(actions));
  if (!m_window) {
    return false;
  }
  // The window's events come through the platform's wait, which also
  // watches this loop's descriptors.
  m_loop.SetWait(user::PollWithMessages);
  return true;
}

// Returns 1 when Start fails, otherwise m_exitStatus once a quit key, a window action or a signal
// sets m_quit.
int ModuleApp::Run() {
  std::string error;
  if (!Start(error)) {
    std::fprintf(stderr, "varnex-lcd: %s\n", error.c_str());
    return 1;
  }
  if (!m_view && !m_window) {
    std::fprintf(stderr, "varnex-lcd: listening on %s\n", m_data.Path().c_str());
  }
  // m_quit is checked only between rounds, so the round that set it finishes. FinishTransfers and
  // Refresh get the same now, so both judge their deadlines against one instant.
  while (!m_quit) {
    m_loop.RunOnce(NextWake());
    const auto now = Clock::now();
    FinishTransfers(now);
    Refresh(now);
  }
  m_log.Event("stop");
  return m_exitStatus;
}

// With rate 0 there is no pacing: the report is fed and acknowledged at once.
void ModuleApp::OnReport(DataServer::ClientId client, const Report& report) {
  if (m_options.rate == 0) {
    Take(client, report);
    return;
  }
  // The chip serves one report after the other, each taking 1/rate seconds;
  // the writer's acknowledgement comes when its report's turn is over.
  const auto turn = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(1.0 / m_options.rate));
  // Starting from the later of now and the previous report's end queues reports back to back: at
  // rate 100 a turn is 10 ms, and two reports arriving together finish 10 ms and 20 ms from now.
  // Because doneAt never decreases, m_transfers stays in finishing order.
  const auto start = std::max(Clock::now(), m_lastDone);
  m_lastDone = start + turn;
  m_transfers.push_back(Transfer{client, report, m_lastDone});
}

// Only the front needs checking, since the queue is in finishing order.
void ModuleApp::FinishTransfers(Clock::time_point now) {
  while (!m_transfers.empty() && m_transfers.front().doneAt <= now) {
    const Transfer transfer = m_transfers.front();
    m_transfers.pop_front();
    Take(transfer.client, transfer.report);
  }
}

void ModuleApp::Take(DataServer::ClientId client, const Report& report) {
  const ReportResult result = m_module.Feed(report);
  m_log.Output(client, report, result);
  // The acknowledgement follows the module's Feed, so a writer waiting for it is held for the
  // whole paced turn.
  m_data.Ack(client);
  if (m_window) {
    m_window->NoteReport();
  }
  Changed();
}

std::string ModuleApp::OnCommand(const std::string& line) {
  // The verb ends at the first space and the rest is everything after it: "key 0x35" gives verb
  // "key" and rest "0x35", and a snapshot file name may contain spaces.
  const auto space = line.find(' ');
  const std::string verb = line.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
  // state, unplug and plug take no argument; given one, they fall through to the unknown-command
  // answer.
  if (verb == "state" && rest.empty()) {
    return StateText(m_module, m_data.IsPluggedIn(), m_data.ClientCount()) + "ok\n";
  }
  if (verb == "unplug" && rest.empty()) {
    Unplug();
    return "ok\n";
  }
  if (verb == "plug" && rest.empty()) {
    std::string error;
    return Plug(error) ? "ok\n" : "error: " + error + "\n";
  }
  if (verb == "key") {
    unsigned code = 0;
    if (!ParseCode(rest, code)) {
      return "error: invalid key code '" + rest + "': an RC5 command 0..127\n";
    }
    return SendKey(m_remote.Press(static_cast<std::uint8_t>(code)));
  }
  if (verb == "snapshot") {
    if (rest.empty()) {
      return "error: snapshot needs a file name\n";
    }
    std::string error;
    // The picture is what CurrentShown returns at the moment of the command, apart from the
    // throttled PNG writing in Refresh.
    const Shown shown = CurrentShown();
    return WritePngSnapshot(rest, shown.glass, shown.leds, error) ? "ok\n"
                                                                  : "error: " + error + "\n";
  }
  // The whole line is echoed, so the ctl user sees the verb that was not understood.
  return "error: unknown command '" + line +
         "' (key CODE, snapshot FILE.png, unplug, plug, state)\n";
}

// Answers in the control socket's format: an error line when unplugged or with RC5 mode off,
// otherwise a report line and then "ok". The key is broadcast to every open handle, and a count of
// 0 still answers ok.
std::string ModuleApp::SendKey(const Rc5Code& code) {
  if (!m_data.IsPluggedIn()) {
    return "error: the module is unplugged\n";
  }
  if (!m_module.InRc5Mode()) {
    return "error: RC5 mode is off: the module reports no keys\n";
  }
  const Report report = BuildRc5Report(code);
  const std::size_t handles = m_data.Broadcast(report);
  m_log.Input(report);
  // For example "RC5 80 (toggle 0)"; OnKeyboard puts the key name in front of it.
  m_lastKey = "RC5 " + std::to_string(code.command) + (code.toggle ? " (toggle 1)" : " (toggle 0)");
  Changed();
  return "sent " + Hex(report) + " to " + std::to_string(handles) + " handle" +
         (handles == 1 ? "" : "s") + "\nok\n";
}

void ModuleApp::Unplug() {
  if (!m_data.IsPluggedIn()) {
    return;
  }
  m_data.Unplug();
  // Queued transfers belong to handles just closed, so they are discarded without being fed or
  // acknowledged.
  m_transfers.clear();
  // Without power the chip forgets its modes and the display its content.
  m_module.PowerOn();
  m_log.Event("unplug");
  Changed();
}

// Already plugged in counts as success, so "plug" twice answers ok both times.
bool ModuleApp::Plug(std::string& error) {
  if (m_data.IsPluggedIn()) {
    return true;
  }
  if (!m_data.Plug(error)) {
    return false;
  }
  m_log.Event("plug");
  Changed();
  return true;
}

void ModuleApp::OnKeyboard() {
  char buffer[64];
  // Up to 64 bytes per wakeup; an escape sequence cut between reads is kept by KeyDecoder for the
  // next call.
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
  if (n <= 0) {
    m_loop.Unwatch(STDIN_FILENO);  // the terminal is gone; the module stays
    return;
  }
  for (const std::string& key : m_keys.Feed(std::string_view(buffer, n))) {
    const KeyBinding* binding = FindKeyBinding(key);
    // Keys without a binding, capital letters for example, are ignored without a message.
    if (binding == nullptr) {
      continue;
    }
    if (binding->action == ModuleAction::kQuit) {
      m_quit = true;
    } else if (binding->action == ModuleAction::kPlugOrUnplug) {
      std::string error;
      if (m_data.IsPluggedIn()) {
        Unplug();
      } else if (!Plug(error)) {
        m_lastKey = error;
      }
    } else {
      // On success the displayed text becomes the key name plus SendKey's description, such as
      // "Up: RC5 80 (toggle 0)".
      const std::string answer = SendKey(
          m_remote.KeyboardPress(static_cast<std::uint8_t>(binding->command), Clock::now()));
      // Show what became of the key: its code, or why it went nowhere.
      m_lastKey = answer.rfind("error: ", 0) == 0 ? answer.substr(7, answer.size() - 8)
                                                  : key + ": " + m_lastKey;
      Changed();
    }
  }
}

void ModuleApp::OnSignal() {
  signalfd_siginfo info;
  // The descriptor is non-blocking, so this drains every queued signal and stops at the first
  // short read. SIGINT, SIGTERM and SIGHUP all end the loop.
  while (::read(m_signals.Get(), &info, sizeof(info)) == sizeof(info)) {
    if (info.ssi_signo == SIGWINCH) {
      m_lastText.clear();  // a resized terminal needs everything again
      Changed();
    } else {
      m_quit = true;
    }
  }
}

// Draws nothing itself: it sets the dirty flag and moves the PNG deadline, and Refresh acts on
// them once the time NextWake gives has come.
void ModuleApp::Changed() {
  const auto now = Clock::now();
  if (m_view || m_window) {
    m_viewDirty = true;
  }
  if (m_options.pngDir) {
    if (!m_pngSince) {
      m_pngSince = now;
    }
    // Each change pushes the deadline, capped by the first unsaved change: with changes every 20
    // ms each one moves it 50 ms ahead, yet a PNG still comes 1 s after the first of them.
    m_pngDue = std::min(now + kPngSettle, *m_pngSince + kPngLatest);
  }
}

// The earliest pending deadline; none makes RunOnce wait without a timeout until a descriptor is
// ready.
std::optional<Clock::time_point> ModuleApp::NextWake() const {
  std::optional<Clock::time_point> wake;
  auto consider = [&wake](Clock::time_point t) {
    if (!wake || t < *wake) {
      wake = t;
    }
  };
  if (!m_transfers.empty()) {
    consider(m_transfers.front().doneAt);
  }
  if (m_viewDirty) {
    consider(m_lastDraw + kRedrawGap);
  }
  if (m_pngSince) {
    consider(m_pngDue);
  }
  return wake;
}

void ModuleApp::Refresh(Clock::time_point now) {
  // Window and terminal view share the dirty flag and the last draw time; Start makes at most one
  // of them.
  if (m_window && m_viewDirty && now >= m_lastDraw + kRedrawGap) {
    m_viewDirty = false;
    m_lastDraw = now;
    const Shown shown = CurrentShown();
    m_window->Show(shown.glass, shown.leds, m_data.IsPluggedIn(), WindowStatus());
  }
  if (m_view && m_viewDirty && now >= m_lastDraw + kRedrawGap) {
    m_viewDirty = false;
    m_lastDraw = now;
    const Shown shown = CurrentShown();
    std::string text = TerminalView::Render(shown.glass, shown.leds, StatusLine());
    // Identical text is not drawn again; SIGWINCH clears m_lastText so the next render is drawn in
    // full.
    if (text != m_lastText) {
      m_view->Draw(text);
      m_lastText = std::move(text);
    }
  }
  // m_pngSince is reset first, so the next Changed starts a fresh settle window.
  if (m_pngSince && now >= m_pngDue) {
    m_pngSince.reset();
    const Shown shown = CurrentShown();
    // An unchanged picture is not saved again and uses up no number.
    if (!m_lastSaved || !(*m_lastSaved == shown)) {
      char name[32];
      // Six-digit numbers from m_pngCount, such as lcd-000000.png.
      std::snprintf(name, sizeof(name), "lcd-%06u.png", m_pngCount++);
      std::string error;
      if (!WritePngSnapshot(*m_options.pngDir / name, shown.glass, shown.leds, error)) {
        std::fprintf(stderr, "varnex-lcd: %s\n", error.c_str());
      }
      m_lastSaved = shown;
    }
  }
}

ModuleApp::Shown ModuleApp::CurrentShown() const {
  // An unplugged module has no power: dark glass, dark LEDs.
  return Shown{m_module.VisibleGlass(), m_module.Leds()};
}

// Unlike StatusLine it leaves out the plugged state, which Show receives as its own argument.
std::string ModuleApp::WindowStatus() const {
  std::string text =
      std::to_string(m_data.ClientCount()) + " handle" + (m_data.ClientCount() == 1 ? "" : "s");
  text += std::string(" | IIC ") + (m_module.InIicMode() ? "on" : "off");
  text += std::string(" | LCD ") + (m_module.InLcdMode() ? "on" : "off");
  text += std::string(" | RC5 ") + (m_module.InRc5Mode() ? "on" : "off");
  if (!m_lastKey.empty()) {
    text += " | " + m_lastKey;
  }
  return text;
}

// Two lines: the status, then a reminder of the keys.
std::string ModuleApp::StatusLine() const {
  std::string text = m_data.IsPluggedIn() ? " plugged" : " UNPLUGGED";
  text += " | " + std::to_string(m_data.ClientCount()) + " handle" +
          (m_data.ClientCount() == 1 ? "" : "s");
  text += std::string(" | IIC ") + (m_module.InIicMode() ? "on" : "off");
  text += std::string(" | LCD ") + (m_module.InLcdMode() ? "on" : "off");
  text += std::string(" | RC5 ") + (m_module.InRc5Mode() ? "on" : "off");
  if (!m_lastKey.empty()) {
    text += " | " + m_lastKey;
  }
  text += "\n keys: digits, arrows, Enter, ... (--help); u unplug/plug, q quit";
  return text;
}

}  // namespace lcdmodule
