#include "devices/lcdmodule/varnex-lcd/DataServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/hid/VirtualModuleProtocol.h"

namespace lcdmodule {

namespace protocol = hid::virtual_module;

DataServer::DataServer(EventLoop& loop, std::filesystem::path path, DeviceIdentity identity)
    : m_loop(loop), m_path(std::move(path)), m_identity(identity) {}

DataServer::~DataServer() {
  Unplug();
}

bool DataServer::Plug(std::string& error) {
  if (IsPluggedIn()) {
    return true;
  }
  m_listener = ListenUnix(m_path, SOCK_SEQPACKET, error);
  if (!m_listener) {
    return false;
  }
  m_loop.Watch(m_listener.Get(), POLLIN, [this](short) { Accept(); });
  return true;
}

void DataServer::Unplug() {
  if (!IsPluggedIn()) {
    return;
  }
  // The file goes first, so a client that sees its handle close finds no
  // device to reopen until the module is plugged in again.
  ::unlink(m_path.c_str());
  m_loop.Unwatch(m_listener.Get());
  m_listener.Reset();
  for (auto& [id, client] : m_clients) {
    m_loop.Unwatch(client.fd.Get());
  }
  m_clients.clear();
}

void DataServer::Accept() {
  for (;;) {
    Fd fd(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd) {
      return;  // EAGAIN: nobody else is waiting (other errors: try next round)
    }
    // One open at a time, as the chip's driver allows. A holder that has
    // hung up without anything left to read is gone already, though the
    // loop has not seen it yet.
    DropHungUp();
    if (!m_clients.empty()) {
      const std::uint8_t busy = static_cast<std::uint8_t>(protocol::kBusy);
      Send(fd.Get(), &busy, 1);
      if (onEvent) {
        onEvent("busy: refused a second handle");
      }
      continue;
    }
    std::uint8_t hello[protocol::kHelloLength] = {
        static_cast<std::uint8_t>(protocol::kHello),
        static_cast<std::uint8_t>(m_identity.vendor & 0xFF),
        static_cast<std::uint8_t>(m_identity.vendor >> 8),
        static_cast<std::uint8_t>(m_identity.product & 0xFF),
        static_cast<std::uint8_t>(m_identity.product >> 8),
        static_cast<std::uint8_t>(m_identity.inputLength & 0xFF),
        static_cast<std::uint8_t>(m_identity.inputLength >> 8)};
    if (!Send(fd.Get(), hello, sizeof(hello))) {
      continue;
    }
    const ClientId id = m_nextClient++;
    const int raw = fd.Get();
    m_clients.emplace(id, Client{std::move(fd)});
    m_loop.Watch(raw, POLLIN, [this, id](short revents) { OnReady(id, revents); });
    if (onEvent) {
      onEvent("connect c" + std::to_string(id));
    }
  }
}

void DataServer::OnReady(ClientId client, short revents) {
  auto it = m_clients.find(client);
  if (it == m_clients.end()) {
    return;
  }
  if ((revents & POLLOUT) != 0 && !FlushAcks(it->second)) {
    Drop(client, "hang-up");
    return;
  }
  if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    Receive(client, revents);
  }
}

void DataServer::Receive(ClientId client, short revents) {
  auto it = m_clients.find(client);
  if (it == m_clients.end()) {
    return;
  }
  // One message per round, so that busy handles take turns.
  std::uint8_t buffer[64];
  const ssize_t size = ::recv(it->second.fd.Get(), buffer, sizeof(buffer), MSG_DONTWAIT);
  if (size == 0 || (size < 0 && errno != EAGAIN && errno != EINTR)) {
    Drop(client, "hang-up");
    return;
  }
  if (size < 0) {
    if ((revents & (POLLHUP | POLLERR)) != 0) {
      Drop(client, "hang-up");
    }
    return;
  }
  // Anything but one 'O' with exactly eight bytes is not a report: ignored.
  if (static_cast<std::size_t>(size) != 1 + protocol::kOutputReportLength ||
      buffer[0] != static_cast<std::uint8_t>(protocol::kOutput)) {
    return;
  }
  Report report;
  std::memcpy(report.data(), buffer + 1, report.size());
  if (onReport) {
    onReport(client, report);
  }
}

void DataServer::Ack(ClientId id) {
  auto it = m_clients.find(id);
  if (it == m_clients.end()) {
    return;
  }
  // A writer waits for this before its next report, so it is never dropped:
  // when the handle's queue is full (input reports it has not read yet), it
  // waits for room.
  Client& client = it->second;
  ++client.pendingAcks;
  if (!FlushAcks(client)) {
    Drop(id, "hang-up");
  }
}

bool DataServer::FlushAcks(Client& client) {
  const std::uint8_t ack[2] = {static_cast<std::uint8_t>(protocol::kAck), 0};
  while (client.pendingAcks > 0) {
    const ssize_t n = ::send(client.fd.Get(), ack, sizeof(ack), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == EAGAIN) {
      break;
    }
    if (n != static_cast<ssize_t>(sizeof(ack))) {
      return false;
    }
    --client.pendingAcks;
  }
  m_loop.SetEvents(client.fd.Get(),
                   static_cast<short>(client.pendingAcks > 0 ? POLLIN | POLLOUT : POLLIN));
  return true;
}

std::size_t DataServer::Broadcast(const Report& report) {
  // An input report is inputLength bytes long: a shorter length cuts the
  // report, a longer one pads it with zeros.
  std::vector<std::uint8_t> message(1 + m_identity.inputLength, 0);
  message[0] = static_cast<std::uint8_t>(protocol::kInput);
  std::memcpy(message.data() + 1, report.data(),
              std::min<std::size_t>(m_identity.inputLength, report.size()));
  std::size_t delivered = 0;
  for (auto& [id, client] : m_clients) {
    // A handle whose queue is full loses the report, as the chip's driver
    // drops reports nobody reads.
    if (Send(client.fd.Get(), message.data(), message.size())) {
      ++delivered;
    }
  }
  return delivered;
}

void DataServer::DropHungUp() {
  std::vector<ClientId> gone;
  for (const auto& [id, client] : m_clients) {
    std::uint8_t byte = 0;
    if (::recv(client.fd.Get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
      gone.push_back(id);
    }
  }
  for (ClientId id : gone) {
    Drop(id, "hang-up");
  }
}

void DataServer::Drop(ClientId client, const std::string& why) {
  auto it = m_clients.find(client);
  if (it == m_clients.end()) {
    return;
  }
  m_loop.Unwatch(it->second.fd.Get());
  m_clients.erase(it);
  if (onEvent) {
    onEvent("disconnect c" + std::to_string(client) + " (" + why + ")");
  }
}

bool DataServer::Send(int fd, const std::uint8_t* bytes, std::size_t size) {
  return ::send(fd, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

}  // namespace lcdmodule
