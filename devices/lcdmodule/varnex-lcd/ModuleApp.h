#pragma once
// The running module: the decoding core behind the data socket, the control
// socket, the views and the keyboard, all on one poll loop.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "devices/lcdmodule/LcdModule.h"
#include "devices/lcdmodule/varnex-lcd/ControlServer.h"
#include "devices/lcdmodule/varnex-lcd/DataServer.h"
#include "devices/lcdmodule/varnex-lcd/EventLoop.h"
#include "devices/lcdmodule/varnex-lcd/KeyDecoder.h"
#include "devices/lcdmodule/varnex-lcd/Options.h"
#include "devices/lcdmodule/varnex-lcd/RawTerminal.h"
#include "devices/lcdmodule/varnex-lcd/Rc5Remote.h"
#include "devices/lcdmodule/varnex-lcd/ReportLog.h"
#include "devices/lcdmodule/varnex-lcd/TerminalView.h"
#include "devices/lcdmodule/varnex-lcd/UnixSocket.h"
#include "devices/lcdmodule/varnex-lcd/WindowView.h"

namespace lcdmodule {

class ModuleApp {
 public:
  explicit ModuleApp(Options options);
  ~ModuleApp();
  ModuleApp(const ModuleApp&) = delete;
  ModuleApp& operator=(const ModuleApp&) = delete;

  // Runs until SIGINT, SIGTERM, SIGHUP or the quit key; the exit status.
  int Run();

 private:
  struct Transfer {
    DataServer::ClientId client;
    Report report;
    Clock::time_point doneAt;
  };
  struct Shown {
    Glass glass;
    std::array<bool, kLedCount> leds{};
    bool operator==(const Shown&) const = default;
  };

  bool Start(std::string& error);
  void OnReport(DataServer::ClientId client, const Report& report);
  void FinishTransfers(Clock::time_point now);
  void Take(DataServer::ClientId client, const Report& report);
  std::string OnCommand(const std::string& line);
  std::string SendKey(const Rc5Code& code);
  void Unplug();
  bool Plug(std::string& error);
  void OnKeyboard();
  bool StartWindow();
  void OnSignal();
  void Changed();
  void Refresh(Clock::time_point now);
  std::optional<Clock::time_point> NextWake() const;
  std::string StatusLine() const;
  std::string WindowStatus() const;
  Shown CurrentShown() const;

  Options m_options;
  EventLoop m_loop;
  LcdModule m_module;
  DataServer m_data;
  ControlServer m_control;
  ReportLog m_log;
  Rc5Remote m_remote;
  KeyDecoder m_keys;
  std::unique_ptr<RawTerminal> m_raw;
  std::unique_ptr<TerminalView> m_view;
  std::unique_ptr<WindowView> m_window;
  Fd m_signals;
  bool m_quit = false;
  int m_exitStatus = 0;

  // Reports waiting for their turn on the throttled chip, oldest first.
  std::deque<Transfer> m_transfers;
  Clock::time_point m_lastDone{};

  // The terminal view is redrawn at most every kRedrawGap.
  bool m_viewDirty = false;
  Clock::time_point m_lastDraw{};
  std::string m_lastText;
  std::string m_lastKey;

  // Snapshots wait until the reports settle.
  std::optional<Clock::time_point> m_pngSince;
  Clock::time_point m_pngDue{};
  std::optional<Shown> m_lastSaved;
  unsigned m_pngCount = 0;
};

}  // namespace lcdmodule
