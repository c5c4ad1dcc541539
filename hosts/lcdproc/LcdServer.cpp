#include "hosts/lcdproc/internal/LcdServer.h"

#include <poll.h>

#include <algorithm>

#include "platform/net/Tcp.h"

namespace lcdproc {
namespace {

bool SameLayout(const Layout& a, const Layout& b) {
  return a.cells == b.cells && a.shapes == b.shapes;
}

// Whether the shown screen moves by itself from tick to tick.
bool Moves(const Screen* screen) {
  if (screen == nullptr) return false;
  if (screen->heartbeat != Heartbeat::kOff) return true;
  return std::any_of(screen->widgets.begin(), screen->widgets.end(), [](const Widget& w) {
    return (w.type == WidgetType::kScroller || w.type == WidgetType::kFrame) && w.speed != 0;
  });
}

}  // namespace

Expected<std::unique_ptr<LcdServer>> LcdServer::Create(const std::string& address, int port) {
  auto listener = net::ListenTcp(address, port);
  if (!listener) return Expected<std::unique_ptr<LcdServer>>::Failure(listener.Error());
  return std::unique_ptr<LcdServer>(new LcdServer(std::move(*listener)));
}

LcdServer::LcdServer(file::UniqueFd listener)
    : m_listener(std::move(listener)),
      m_context{m_screens, Greeting(), "Varnex display module, 128x64 pixels as 21x8 cells", {}} {
  m_lastLayout.cells.fill(std::u32string(kColumns, U' '));
  m_listenWatch = user::WatchDescriptor(m_listener.Get(), POLLIN, [this](short) { Accept(); });
}

LcdServer::~LcdServer() {
  for (auto& [id, connection] : m_clients) user::UnwatchDescriptor(connection->watch);
  user::UnwatchDescriptor(m_listenWatch);
}

int LcdServer::Port() const {
  return net::LocalPort(m_listener.Get());
}

void LcdServer::Accept() {
  for (;;) {
    file::UniqueFd fd = net::AcceptTcp(m_listener.Get());
    if (!fd) return;
    // Past the limit a newcomer is closed at once; those connected go on.
    if (m_clients.size() >= kMaxClients) continue;
    const int id = m_nextId++;
    auto connection = std::make_unique<Connection>();
    connection->fd = std::move(fd);
    connection->state.id = id;
    connection->watch = user::WatchDescriptor(
        connection->fd.Get(), POLLIN, [this, id](short revents) { OnReadable(id, revents); });
    m_clients.emplace(id, std::move(connection));
  }
}

void LcdServer::OnReadable(int id, short revents) {
  auto it = m_clients.find(id);
  if (it == m_clients.end()) return;
  Connection& connection = *it->second;
  if ((revents & POLLOUT) != 0) Flush(connection);
  if ((revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
  char buffer[4096];
  // Bounded work per wake-up: one busy client cannot starve the others.
  for (int reads = 0; reads < 16; ++reads) {
    const long got = net::Receive(connection.fd.Get(), buffer, sizeof buffer);
    if (got == net::kIoWouldBlock) break;
    if (got <= 0) {  // the client has gone, mid-line or not
      Drop(id);
      AfterChange();
      return;
    }
    for (long i = 0; i < got; ++i) {
      const char c = buffer[i];
      if (c != '\n') {
        if (connection.discarding) continue;
        if (connection.input.size() >= kMaxLine) {
          // Step 1: a line that long is refused once and skipped to its end.
          Send(connection, "huh? Could not parse command\n");
          connection.input.clear();
          connection.discarding = true;
          continue;
        }
        connection.input += c;
        continue;
      }
      if (connection.discarding) {
        connection.discarding = false;
        continue;
      }
      std::string line = std::move(connection.input);
      connection.input.clear();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Step 2: the command, its one reply.
      const std::string reply = ExecuteLine(connection.state, m_context, line);
      if (connection.state.leaving) {
        Drop(id);
        AfterChange();
        return;
      }
      Send(connection, reply);
      // Step 3: listen and ignore follow the reply that caused them.
      AfterChange();
      if (m_clients.count(id) == 0) return;  // dropped: it did not read its replies
    }
  }
}

void LcdServer::Send(Connection& connection, const std::string& text) {
  if (text.empty()) return;
  if (connection.output.size() + text.size() > kMaxPending) {
    Drop(connection.state.id);
    return;
  }
  connection.output += text;
  Flush(connection);
}

void LcdServer::Flush(Connection& connection) {
  while (!connection.output.empty()) {
    const long sent =
        net::Send(connection.fd.Get(), connection.output.data(), connection.output.size());
    if (sent == net::kIoWouldBlock) break;
    if (sent < 0) {
      connection.output.clear();  // broken: its read side will tell
      break;
    }
    connection.output.erase(0, static_cast<std::size_t>(sent));
  }
  // Wait for room only while something waits to be sent.
  const bool wantsRoom = !connection.output.empty();
  if (wantsRoom == connection.waitingForRoom) return;
  connection.waitingForRoom = wantsRoom;
  const int id = connection.state.id;
  user::UnwatchDescriptor(connection.watch);
  connection.watch =
      user::WatchDescriptor(connection.fd.Get(), wantsRoom ? POLLIN | POLLOUT : POLLIN,
                            [this, id](short revents) { OnReadable(id, revents); });
}

void LcdServer::Drop(int id) {
  auto it = m_clients.find(id);
  if (it == m_clients.end()) return;
  user::UnwatchDescriptor(it->second->watch);
  m_screens.RemoveClient(id);
  if (m_listeningClient == id) {
    m_listeningClient = 0;
    m_listeningScreen.clear();
  }
  m_clients.erase(it);
  m_dirty = true;
}

void LcdServer::AfterChange() {
  m_dirty = true;
  m_screens.Choose();
  Notify();
  const Demand demand = CurrentDemand();
  if (demand != m_lastDemand) {
    m_lastDemand = demand;
    if (onDemand) onDemand(demand);
  }
}

Demand LcdServer::CurrentDemand() const {
  const Priority top = m_screens.TopPriority();
  if (top >= Priority::kAlert) return Demand::kAlert;
  if (top >= Priority::kInfo) return Demand::kInfo;
  return Demand::kNone;
}

// Tells the clients which screen they see: ignore for the one that went,
// listen for the one that came.
void LcdServer::Notify() {
  const Screen* shown = m_visible ? m_screens.Shown() : nullptr;
  const int client = shown != nullptr ? shown->client : 0;
  const std::string id = shown != nullptr ? shown->id : std::string();
  if (client == m_listeningClient && id == m_listeningScreen) return;
  if (m_listeningClient != 0) {
    if (auto it = m_clients.find(m_listeningClient); it != m_clients.end()) {
      Send(*it->second, "ignore " + m_listeningScreen + "\n");
    }
  }
  m_listeningClient = client;
  m_listeningScreen = id;
  if (client != 0) {
    if (auto it = m_clients.find(client); it != m_clients.end()) {
      Send(*it->second, "listen " + id + "\n");
    }
  }
}

void LcdServer::SetVisible(bool visible) {
  m_visible = visible;
  Notify();
}

void LcdServer::SetIdleLayout(const Layout* layout) {
  m_haveIdle = layout != nullptr;
  if (layout != nullptr) m_idle = *layout;
  m_dirty = true;
}

void LcdServer::Tick() {
  ++m_tick;
  const std::uint64_t version = m_screens.ShownVersion();
  m_screens.Tick();
  if (m_screens.ShownVersion() != version) {
    m_dirty = true;
    Notify();
    const Demand demand = CurrentDemand();
    if (demand != m_lastDemand) {
      m_lastDemand = demand;
      if (onDemand) onDemand(demand);
    }
  }
  const Screen* shown = m_screens.Shown();
  if (!m_dirty && !Moves(shown)) return;
  m_dirty = false;
  Layout layout =
      shown != nullptr ? LayOut(shown, m_tick) : (m_haveIdle ? m_idle : LayOut(nullptr, m_tick));
  // A picture equal to the last one is not drawn again.
  if (m_drawnOnce && SameLayout(layout, m_lastLayout)) return;
  m_lastLayout = std::move(layout);
  m_drawnOnce = true;
  if (onPicture) {
    if (const HBITMAP picture = DrawLayout(m_lastLayout)) onPicture(picture);
  }
}

bool LcdServer::RouteKey(const std::string& name) {
  const auto deliver = [&](Connection& connection) {
    Send(connection, "key " + name + "\n");
    return true;
  };
  // Step 1: a client that took the key for itself alone.
  for (auto& [id, connection] : m_clients) {
    if (connection->state.exclusiveKeys.count(name) != 0) return deliver(*connection);
  }
  // Step 2: the client whose screen is shown, for the keys of that screen
  // or its shared ones.
  if (const Screen* shown = m_screens.Shown()) {
    if (auto it = m_clients.find(shown->client); it != m_clients.end()) {
      if (shown->keys.count(name) != 0 || it->second->state.sharedKeys.count(name) != 0) {
        return deliver(*it->second);
      }
    }
  }
  // Step 3: the first client that shares it.
  for (auto& [id, connection] : m_clients) {
    if (connection->state.sharedKeys.count(name) != 0) return deliver(*connection);
  }
  return false;
}

}  // namespace lcdproc
