#include "hosts/tv/internal/SvdrpClient.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

namespace tvhost {
namespace {

// How long one step of a conversation may take: VDR answers at once, and a
// refresh of the display must not hang on a VDR that does not.
constexpr int kStepTimeoutMs = 2000;
// A reply longer than this is no SVDRP reply.
constexpr std::size_t kMaxLine = std::size_t{64} * 1024;

class Connection {
 public:
  ~Connection() {
    if (m_fd >= 0) ::close(m_fd);
  }

  bool Open(const std::string& host, int port, std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
      *error = std::string("cannot resolve ") + host + ": " + ::gai_strerror(rc);
      return false;
    }
    int lastErrno = 0;
    for (addrinfo* a = found; a != nullptr && m_fd < 0; a = a->ai_next) {
      const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) continue;
      timeval timeout{kStepTimeoutMs / 1000,
                      static_cast<suseconds_t>(kStepTimeoutMs % 1000) * 1000};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
      if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
        m_fd = fd;
      } else {
        lastErrno = errno;
        ::close(fd);
      }
    }
    ::freeaddrinfo(found);
    if (m_fd < 0) *error = std::string("cannot connect: ") + std::strerror(lastErrno);
    return m_fd >= 0;
  }

  // Sends `text` with every line ended by CR LF.
  bool Send(const std::string& text) {
    std::string wire;
    for (std::size_t start = 0; start <= text.size();) {
      const auto end = text.find('\n', start);
      wire += text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      wire += "\r\n";
      if (end == std::string::npos) break;
      start = end + 1;
    }
    std::size_t sent = 0;
    while (sent < wire.size()) {
      const ssize_t n = ::send(m_fd, wire.data() + sent, wire.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

  // One reply: its lines up to the last one ("NNN text").
  std::optional<std::vector<SvdrpLine>> Reply(std::string* error) {
    std::vector<SvdrpLine> lines;
    for (;;) {
      std::string line;
      if (!ReadLine(&line)) {
        *error = "VDR broke off the conversation";
        return std::nullopt;
      }
      auto parsed = ParseSvdrpLine(line);
      if (!parsed) {
        *error = "not an SVDRP reply: " + line.substr(0, 80);
        return std::nullopt;
      }
      const bool last = parsed->last;
      lines.push_back(std::move(*parsed));
      if (last) return lines;
    }
  }

 private:
  bool ReadLine(std::string* line) {
    for (;;) {
      if (const auto end = m_buffer.find('\n'); end != std::string::npos) {
        *line = m_buffer.substr(0, end);
        if (!line->empty() && line->back() == '\r') line->pop_back();
        m_buffer.erase(0, end + 1);
        return true;
      }
      if (m_buffer.size() > kMaxLine) return false;
      char chunk[4096];
      const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
      if (n <= 0) return false;
      m_buffer.append(chunk, static_cast<std::size_t>(n));
    }
  }

  int m_fd = -1;
  std::string m_buffer;
};

}  // namespace

SvdrpClient::SvdrpClient(std::string host, int port) : m_host(std::move(host)), m_port(port) {}

std::optional<std::vector<std::vector<SvdrpLine>>> SvdrpClient::Converse(
    const std::vector<std::string>& commands) {
  Connection connection;
  if (!connection.Open(m_host, m_port, &m_lastError)) return std::nullopt;
  // The greeting: 220 when VDR serves us, 554 when this host may not connect.
  auto greeting = connection.Reply(&m_lastError);
  if (!greeting) return std::nullopt;
  if (greeting->back().code != 220) {
    m_lastError = "VDR refused: " + greeting->back().text;
    return std::nullopt;
  }
  std::vector<std::vector<SvdrpLine>> replies;
  for (const std::string& command : commands) {
    // A command with data (PUTE): its first line, VDR's 354, then the data.
    const auto newline = command.find('\n');
    if (!connection.Send(command.substr(0, newline))) {
      m_lastError = "VDR broke off the conversation";
      return std::nullopt;
    }
    auto reply = connection.Reply(&m_lastError);
    if (!reply) return std::nullopt;
    if (newline != std::string::npos && reply->back().code == 354) {
      if (!connection.Send(command.substr(newline + 1))) {
        m_lastError = "VDR broke off the conversation";
        return std::nullopt;
      }
      reply = connection.Reply(&m_lastError);
      if (!reply) return std::nullopt;
    }
    replies.push_back(std::move(*reply));
  }
  connection.Send("QUIT");
  connection.Reply(&m_lastError);
  return replies;
}

bool ParseHostPort(const std::string& text, std::string* host, int* port) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  int value = 0;
  const char* first = text.data() + colon + 1;
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || value <= 0 || value > 65535) return false;
  *host = text.substr(0, colon);
  *port = value;
  return true;
}

}  // namespace tvhost
