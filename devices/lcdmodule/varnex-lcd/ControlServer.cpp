/*
 * A line-based command server on a Unix stream socket. Open listens and has the event loop call
 * Accept, which watches each new connection under a fresh id. Receive collects bytes until a
 * newline, passes each line to onCommand and writes the answer back. Connections are looked up by
 * id rather than by descriptor, so a late callback for a closed connection finds nothing and
 * returns. The destructor stops watching everything and removes the socket file.
 */
#include "devices/lcdmodule/varnex-lcd/ControlServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace lcdmodule {
namespace {

// A command line is a few dozen bytes; anything much longer is not a client
// of ours.
constexpr std::size_t kMaxLine = 4096;
// How long WriteAll waits for a full socket to drain before it fails and the connection is closed.
constexpr int kWriteTimeoutMs = 2000;

// Writes the whole answer, waiting a bounded time for a slow reader.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // Accepted sockets are non-blocking, so a full send buffer gives EAGAIN; a poll timeout or
    // error, like a zero-byte send, ends in failure.
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, kWriteTimeoutMs) > 0) {
        continue;
      }
    }
    return false;
  }
  return true;
}

}  // namespace

ControlServer::ControlServer(EventLoop& loop, std::filesystem::path path)
    : m_loop(loop), m_path(std::move(path)) {}

ControlServer::~ControlServer() {
  for (auto& [id, connection] : m_connections) {
    m_loop.Unwatch(connection.fd.Get());
  }
  if (m_listener) {
    m_loop.Unwatch(m_listener.Get());
    ::unlink(m_path.c_str());
  }
}

bool ControlServer::Open(std::string& error) {
  m_listener = ListenUnix(m_path, SOCK_STREAM, error);
  if (!m_listener) {
    return false;
  }
  m_loop.Watch(m_listener.Get(), POLLIN, [this](short) { Accept(); });
  return true;
}

void ControlServer::Accept() {
  for (;;) {
    // Each accepted connection gets the next id; the loop ends once accept4 returns no descriptor.
    Fd fd(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd) {
      return;
    }
    const std::uint64_t id = m_nextId++;
    // Taken before the move, since fd no longer holds the descriptor after it.
    const int raw = fd.Get();
    m_connections.emplace(id, Connection{std::move(fd), {}});
    m_loop.Watch(raw, POLLIN, [this, id](short) { Receive(id); });
  }
}

void ControlServer::Receive(std::uint64_t id) {
  auto it = m_connections.find(id);
  if (it == m_connections.end()) {
    return;
  }
  Connection& connection = it->second;
  char buffer[1024];
  const ssize_t n = ::recv(connection.fd.Get(), buffer, sizeof(buffer), 0);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
    return;
  }
  // Zero is end-of-file from the client; any other error also drops the connection.
  if (n <= 0) {
    Close(id);
    return;
  }
  connection.pending.append(buffer, static_cast<std::size_t>(n));
  std::size_t end;
  while ((end = connection.pending.find('\n')) != std::string::npos) {
    std::string line = connection.pending.substr(0, end);
    connection.pending.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    const std::string answer = onCommand ? onCommand(line) : "error: no command handler\n";
    // The handler may have closed this connection's peer (it never closes
    // the connection itself), so look it up again.
    auto again = m_connections.find(id);
    if (again == m_connections.end()) {
      return;
    }
    if (!WriteAll(again->second.fd.Get(), answer)) {
      Close(id);
      return;
    }
  }
  // Checked only after every complete line is handled, so just an unfinished remainder counts:
  // 5000 bytes with no newline are answered with an error, then closed.
  if (connection.pending.size() > kMaxLine) {
    WriteAll(connection.fd.Get(), "error: command line too long\n");
    Close(id);
  }
}

void ControlServer::Close(std::uint64_t id) {
  auto it = m_connections.find(id);
  if (it == m_connections.end()) {
    return;
  }
  m_loop.Unwatch(it->second.fd.Get());
  m_connections.erase(it);
}

}  // namespace lcdmodule
