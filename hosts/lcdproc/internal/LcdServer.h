#pragma once
// The LCDproc server: a listening socket and up to 64 clients in the
// thread's one event loop, non-blocking. Each client's lines are carried out
// as they come; a line over 8 KiB, or a client whose unread replies pass
// 64 KiB, ends that client without holding up the others. Ticks of 1/8 s
// move the screens on; a picture is drawn only when what the shown screen
// shows has changed.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "hosts/lcdproc/internal/Commands.h"
#include "hosts/lcdproc/internal/Renderer.h"
#include "hosts/lcdproc/internal/Screens.h"
#include "platform/Expected.h"
#include "platform/file/UniqueFd.h"
#include "platform/user/EventLoop.h"

namespace lcdproc {

inline constexpr std::size_t kMaxLine = 8192;
inline constexpr std::size_t kMaxPending = 65536;
inline constexpr std::size_t kMaxClients = 64;

// What the server wants of the display.
enum class Demand {
  kNone,   // no screen of priority info or higher
  kInfo,   // info or foreground screens: take the display when it is free
  kAlert,  // alert or input: take it from anyone
};

class LcdServer {
 public:
  // Listens on `address`:`port` and watches the socket in the calling
  // thread's event loop.
  static Expected<std::unique_ptr<LcdServer>> Create(const std::string& address, int port);
  ~LcdServer();
  LcdServer(const LcdServer&) = delete;
  LcdServer& operator=(const LcdServer&) = delete;

  int Port() const;
  std::size_t ClientCount() const { return m_clients.size(); }

  // Called when the screens may want the display otherwise.
  std::function<void(Demand)> onDemand;
  // Called with each new picture (the caller owns it).
  std::function<void(HBITMAP)> onPicture;

  // One tick: the screens' time moves on, and a new picture is drawn when
  // the shown screen changed since the last.
  void Tick();
  // Whether the display is the server's: clients hear listen and ignore.
  void SetVisible(bool visible);
  // What the display shows without a screen (the clock of a server that is
  // the default application); nothing for an empty picture.
  void SetIdleLayout(const Layout* layout);
  // A remote key by its LCDproc name: to the client that reserved it, as
  // "key NAME". False when no client wanted it.
  bool RouteKey(const std::string& name);

  Demand CurrentDemand() const;
  const Layout& LastLayout() const { return m_lastLayout; }

 private:
  struct Connection {
    file::UniqueFd fd;
    user::WatchId watch = 0;
    ClientState state;
    std::string input;
    std::string output;
    bool discarding = false;      // past a line too long: skip to its end
    bool waitingForRoom = false;  // the watch asks for POLLOUT too
  };

  explicit LcdServer(file::UniqueFd listener);
  void Accept();
  void OnReadable(int id, short revents);
  void Send(Connection& connection, const std::string& text);
  void Flush(Connection& connection);
  void Drop(int id);
  void AfterChange();
  void Notify();

  file::UniqueFd m_listener;
  user::WatchId m_listenWatch = 0;
  ScreenSet m_screens;
  CommandContext m_context;
  std::map<int, std::unique_ptr<Connection>> m_clients;
  int m_nextId = 1;
  std::uint64_t m_tick = 0;
  bool m_visible = false;
  // The screen the clients were last told about (listen), by client and id.
  int m_listeningClient = 0;
  std::string m_listeningScreen;
  bool m_dirty = true;
  bool m_haveIdle = false;
  Layout m_idle;
  Layout m_lastLayout;
  bool m_drawnOnce = false;
  Demand m_lastDemand = Demand::kNone;
};

}  // namespace lcdproc
