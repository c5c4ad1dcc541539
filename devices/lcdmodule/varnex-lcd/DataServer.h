#pragma once
// The module's data socket: each connection is one open handle on the
// device, and like the chip's driver it serves one at a time: a connection
// made while another is open is told "busy" and closed. Receives output
// reports, sends the acknowledgements and hands input reports to the handle
// (see platform/hid/VirtualModuleProtocol.h).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "devices/lcdmodule/LcdModule.h"
#include "devices/lcdmodule/varnex-lcd/EventLoop.h"
#include "devices/lcdmodule/varnex-lcd/UnixSocket.h"

namespace lcdmodule {

struct DeviceIdentity {
  std::uint16_t vendor = 0x07C0;
  std::uint16_t product = 0x1501;
  std::uint16_t inputLength = 8;
};

class DataServer {
 public:
  using ClientId = std::uint64_t;
  // An output report arrived from a client; the owner acknowledges it with
  // Ack once the module has taken it.
  std::function<void(ClientId, const Report&)> onReport;
  // Connections and hang-ups, for the log and the views.
  std::function<void(const std::string&)> onEvent;

  DataServer(EventLoop& loop, std::filesystem::path path, DeviceIdentity identity);
  ~DataServer();
  DataServer(const DataServer&) = delete;
  DataServer& operator=(const DataServer&) = delete;

  // Plugging in: creates the socket file and accepts handles. False with
  // `error` set when the socket cannot be made.
  bool Plug(std::string& error);
  // Unplugging: closes every handle and removes the socket file.
  void Unplug();
  bool IsPluggedIn() const { return static_cast<bool>(m_listener); }

  const std::filesystem::path& Path() const { return m_path; }
  std::size_t ClientCount() const { return m_clients.size(); }

  void Ack(ClientId client);
  // Sends one input report to every handle; returns how many took it.
  std::size_t Broadcast(const Report& report);

 private:
  struct Client {
    Fd fd;
    // Acknowledgements the handle's full queue could not take yet; they go
    // out, in order, as soon as it has room.
    unsigned pendingAcks = 0;
  };

  void Accept();
  // Drops the handles whose other end has closed with nothing left unread.
  void DropHungUp();
  void OnReady(ClientId client, short revents);
  void Receive(ClientId client, short revents);
  bool FlushAcks(Client& client);
  void Drop(ClientId client, const std::string& why);
  bool Send(int fd, const std::uint8_t* bytes, std::size_t size);

  EventLoop& m_loop;
  std::filesystem::path m_path;
  DeviceIdentity m_identity;
  Fd m_listener;
  std::map<ClientId, Client> m_clients;
  ClientId m_nextClient = 1;
};

}  // namespace lcdmodule
