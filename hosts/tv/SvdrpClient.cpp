/*
 * Talks SVDRP to VDR over TCP: a Conversation resolves the host, connects and checks the greeting
 * through its Connection, then sends commands and gathers each reply's lines. Every step is
 * bounded by kStepTimeout and ends early once the client's cancel eventfd turns readable. Sockets
 * are non-blocking and all waits go through poll; failures leave their message in the client's
 * m_lastError.
 */
#include "hosts/tv/internal/SvdrpClient.h"

#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace tvhost {
namespace {

using Clock = std::chrono::steady_clock;

// How long one step of a conversation may take (resolving the name,
// connecting, each reply): VDR answers at once, and what waits for it must
// not hang on a VDR that does not.
constexpr auto kStepTimeout = std::chrono::seconds(2);
constexpr char kStepTimeoutText[] = "2 s";
// A reply longer than this is no SVDRP reply.
constexpr std::size_t kMaxLine = std::size_t{64} * 1024;

enum class Wait { kReady, kTimeout, kCancelled };

// Waits until `fd` is ready for `events`, the deadline passes or `cancel`
// becomes readable.
Wait WaitReady(int fd, short events, Clock::time_point deadline, int cancel) {
  // The time left is recomputed each turn, so a signal that interrupts poll does not extend the
  // wait; once the deadline has passed, poll still looks once without blocking.
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd fds[2] = {{fd, events, 0}, {cancel, POLLIN, 0}};
    const int n = ::poll(fds, 2, left > 0 ? static_cast<int>(left) : 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Wait::kCancelled;  // cannot wait at all: give up as if asked to
    // Cancellation is checked before readiness, so it wins even when `fd` is ready too. Nothing
    // here reads the eventfd, so once Cancel has written to it every later wait ends at once.
    if ((fds[1].revents & POLLIN) != 0) return Wait::kCancelled;
    if (n > 0) return Wait::kReady;
    if (left <= 0) return Wait::kTimeout;
  }
}

std::string WaitFailure(Wait wait, const char* step) {
  return wait == Wait::kCancelled ? std::string("the program is ending")
                                  : std::string(step) + " took longer than " + kStepTimeoutText;
}

// Owns a getaddrinfo result list and frees it on destruction; copying is barred so two owners
// cannot free it twice.
struct AddressList {
  addrinfo* first = nullptr;
  AddressList() = default;
  AddressList(const AddressList&) = delete;
  AddressList& operator=(const AddressList&) = delete;
  ~AddressList() {
    if (first != nullptr) ::freeaddrinfo(first);
  }
};

// A name lookup on a thread of its own, which the caller may leave behind
// when it takes too long: the thread then finishes alone and the last owner
// frees the result.
struct Lookup {
  std::mutex mutex;
  int rc = EAI_SYSTEM;
  addrinfo* result = nullptr;
  // Written by the lookup thread once it has stored its result; -1 when no eventfd could be made,
  // which Resolve checks before starting the thread.
  int done = ::eventfd(0, EFD_CLOEXEC);
  Lookup() = default;
  Lookup(const Lookup&) = delete;
  Lookup& operator=(const Lookup&) = delete;
  ~Lookup() {
    if (result != nullptr) ::freeaddrinfo(result);
    if (done >= 0) ::close(done);
  }
};

bool Resolve(const std::string& host, int port, Clock::time_point deadline, int cancel,
             AddressList* list, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  const std::string service = std::to_string(port);
  // An address needs no lookup.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list->first);
  if (rc == EAI_NONAME) {
    hints.ai_flags = AI_NUMERICSERV;
    // getaddrinfo has no timeout of its own, so the name lookup runs on a detached thread and this
    // call waits on its eventfd, bounded by the deadline and `cancel`.
    const auto lookup = std::make_shared<Lookup>();
    if (lookup->done < 0) {
      *error = std::string("cannot resolve ") + host + ": " + std::strerror(errno);
      return false;
    }
    try {
      std::thread([lookup, host, service, hints] {
        addrinfo* found = nullptr;
        const int result = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
        {
          const std::lock_guard lock(lookup->mutex);
          lookup->rc = result;
          lookup->result = found;
        }
        const std::uint64_t one = 1;
        (void)!::write(lookup->done, &one, sizeof one);
      }).detach();
    } catch (const std::system_error& e) {
      *error = std::string("cannot resolve ") + host + ": " + e.what();
      return false;
    }
    const Wait wait = WaitReady(lookup->done, POLLIN, deadline, cancel);
    if (wait != Wait::kReady) {
      *error = "cannot resolve " + host + ": " + WaitFailure(wait, "the lookup");
      return false;
    }
    // Taking the result with exchange leaves Lookup's destructor nothing to free, so the list
    // alone owns it.
    const std::lock_guard lock(lookup->mutex);
    rc = lookup->rc;
    list->first = std::exchange(lookup->result, nullptr);
  }
  if (rc != 0) {
    *error = std::string("cannot resolve ") + host + ": " + ::gai_strerror(rc);
    return false;
  }
  return true;
}

}  // namespace

// A non-blocking TCP socket to VDR plus the bytes read past the last returned line; Open must
// succeed before Send or Reply are used.
class SvdrpClient::Conversation::Connection {
 public:
  explicit Connection(int cancel) : m_cancel(cancel) {}
  ~Connection() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Open(const std::string& host, int port, std::string* error) {
    AddressList addresses;
    if (!Resolve(host, port, Clock::now() + kStepTimeout, m_cancel, &addresses, error)) {
      return false;
    }
    // All addresses together within one step's time.
    const auto deadline = Clock::now() + kStepTimeout;
    *error = "cannot connect: no address";
    // Tries the addresses in order and stops at the first that connects; `*error` keeps the latest
    // failure, and stays "no address" for an empty list.
    for (addrinfo* a = addresses.first; a != nullptr && m_fd < 0; a = a->ai_next) {
      const int fd =
          ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
      if (fd < 0) {
        *error = std::string("cannot connect: ") + std::strerror(errno);
        continue;
      }
      // A non-blocking connect usually reports EINPROGRESS; the outcome is then read from SO_ERROR
      // once the socket turns writable.
      int failure = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
      if (failure == EINPROGRESS) {
        const Wait wait = WaitReady(fd, POLLOUT, deadline, m_cancel);
        // A timeout or cancel ends the whole attempt without trying further addresses; after a
        // timeout the shared deadline would leave them no time anyway.
        if (wait != Wait::kReady) {
          ::close(fd);
          *error = "cannot connect: " + WaitFailure(wait, "connecting");
          return false;
        }
        socklen_t length = sizeof failure;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0) failure = errno;
      }
      if (failure == 0) {
        m_fd = fd;
      } else {
        *error = std::string("cannot connect: ") + std::strerror(failure);
        ::close(fd);
      }
    }
    return m_fd >= 0;
  }

  // Sends `text` with every line ended by CR LF.
  bool Send(const std::string& text, std::string* error) {
    std::string wire;
    // Example: "a\nb" becomes "a\r\nb\r\n"; a text without newlines gets one CR LF at its end.
    for (std::size_t start = 0; start <= text.size();) {
      const auto end = text.find('\n', start);
      wire += text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      wire += "\r\n";
      if (end == std::string::npos) break;
      start = end + 1;
    }
    const auto deadline = Clock::now() + kStepTimeout;
    std::size_t sent = 0;
    while (sent < wire.size()) {
      // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a SIGPIPE
      // that would end the program; a partial send loops for the rest.
      const ssize_t n = ::send(m_fd, wire.data() + sent, wire.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        if (const Wait wait = WaitReady(m_fd, POLLOUT, deadline, m_cancel); wait != Wait::kReady) {
          *error = WaitFailure(wait, "sending to VDR");
          return false;
        }
      } else {
        *error = "VDR broke off the conversation";
        return false;
      }
    }
    return true;
  }

  // One reply: its lines up to the last one ("NNN text"), within one step's
  // time.
  std::optional<std::vector<SvdrpLine>> Reply(std::string* error) {
    const auto deadline = Clock::now() + kStepTimeout;
    std::vector<SvdrpLine> lines;
    for (;;) {
      std::string line;
      if (!ReadLine(deadline, &line, error)) return std::nullopt;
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
  bool ReadLine(Clock::time_point deadline, std::string* line, std::string* error) {
    for (;;) {
      // Buffered lines are served first: one recv may bring several lines, and the rest stays in
      // m_buffer for the next call, also across replies.
      if (const auto end = m_buffer.find('\n'); end != std::string::npos) {
        *line = m_buffer.substr(0, end);
        if (!line->empty() && line->back() == '\r') line->pop_back();
        m_buffer.erase(0, end + 1);
        return true;
      }
      // Checked only when no newline is buffered, so the limit caps a line still being received at
      // about kMaxLine plus one chunk.
      if (m_buffer.size() > kMaxLine) {
        *error = "VDR sent a line longer than any reply";
        return false;
      }
      char chunk[4096];
      const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
      if (n > 0) {
        m_buffer.append(chunk, static_cast<std::size_t>(n));
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        if (const Wait wait = WaitReady(m_fd, POLLIN, deadline, m_cancel); wait != Wait::kReady) {
          *error = WaitFailure(wait, "VDR's answer");
          return false;
        }
      } else {
        *error = "VDR broke off the conversation";
        return false;
      }
    }
  }

  int m_cancel;
  int m_fd = -1;
  std::string m_buffer;
};

// If eventfd fails, m_cancel is -1 and Conversation::Open refuses to connect, since no wait could
// be cancelled.
SvdrpClient::SvdrpClient(std::string host, int port)
    : m_host(std::move(host)), m_port(port), m_cancel(::eventfd(0, EFD_CLOEXEC)) {}

SvdrpClient::~SvdrpClient() {
  if (m_cancel >= 0) ::close(m_cancel);
}

void SvdrpClient::Cancel() {
  const std::uint64_t one = 1;
  (void)!::write(m_cancel, &one, sizeof one);
}

std::string SvdrpClient::Address() const {
  // IPv6 literals get brackets, so "::1" and 6419 give "[::1]:6419", the form ParseHostPort reads
  // back.
  const std::string host = m_host.find(':') == std::string::npos ? m_host : "[" + m_host + "]";
  return host + ":" + std::to_string(m_port);
}

SvdrpClient::Conversation::Conversation(SvdrpClient& client) : m_client(client) {}

// Only a conversation whose greeting was accepted has a connection here; the QUIT and its reply
// are bounded by the step timeout like any other exchange.
SvdrpClient::Conversation::~Conversation() {
  if (!m_connection) return;
  std::string ignored;  // the conversation is over; VDR's goodbye adds nothing
  if (m_connection->Send("QUIT", &ignored)) m_connection->Reply(&ignored);
}

bool SvdrpClient::Conversation::Open() {
  if (m_client.m_cancel < 0) {
    m_client.m_lastError = std::string("cannot wait for VDR: ") + std::strerror(EMFILE);
    return false;
  }
  // The connection is kept only after the greeting checks out, so a failed Open leaves
  // m_connection empty and Ask returns nullopt.
  auto connection = std::make_unique<Connection>(m_client.m_cancel);
  if (!connection->Open(m_client.m_host, m_client.m_port, &m_client.m_lastError)) return false;
  // The greeting: 220 when VDR serves us, 554 when this host may not connect.
  const auto greeting = connection->Reply(&m_client.m_lastError);
  if (!greeting) return false;
  if (greeting->back().code != 220) {
    m_client.m_lastError = "VDR refused: " + greeting->back().text;
    return false;
  }
  m_connection = std::move(connection);
  return true;
}

std::optional<std::vector<SvdrpLine>> SvdrpClient::Conversation::Ask(const std::string& command) {
  if (!m_connection) return std::nullopt;
  std::string& error = m_client.m_lastError;
  // A command with data (PUTE): its first line, VDR's 354, then the data.
  const auto newline = command.find('\n');
  // Example: "PUTE\nx" sends "PUTE" first; only if VDR's reply ends with 354 is "x" sent, and that
  // second reply is the one returned.
  auto reply = m_connection->Send(command.substr(0, newline), &error) ? m_connection->Reply(&error)
                                                                      : std::nullopt;
  if (reply && newline != std::string::npos && reply->back().code == 354) {
    reply = m_connection->Send(command.substr(newline + 1), &error) ? m_connection->Reply(&error)
                                                                    : std::nullopt;
  }
  if (!reply) m_connection.reset();  // no QUIT to a VDR that broke off
  return reply;
}

std::optional<std::vector<std::vector<SvdrpLine>>> SvdrpClient::Converse(
    const std::vector<std::string>& commands) {
  // Each call uses a new connection, closed when `conversation` ends; any failed command makes the
  // whole result nullopt, with the reason in m_lastError.
  Conversation conversation(*this);
  if (!conversation.Open()) return std::nullopt;
  std::vector<std::vector<SvdrpLine>> replies;
  for (const std::string& command : commands) {
    auto reply = conversation.Ask(command);
    if (!reply) return std::nullopt;
    replies.push_back(std::move(*reply));
  }
  return replies;
}

// Examples: "vdr:6419" gives host "vdr" and port 6419, "[::1]:6419" gives "::1"; "vdr", ":6419",
// "vdr:", "[]:1" and "vdr:70000" are rejected.
bool ParseHostPort(const std::string& text, std::string* host, int* port) {
  std::size_t colon = text.rfind(':');
  std::string name;
  if (!text.empty() && text.front() == '[') {
    // An IPv6 address: its colons are the address's, the port follows "]:".
    const auto close = text.find(']');
    if (close == std::string::npos || close < 2 || close + 1 != colon) return false;
    name = text.substr(1, close - 1);
  } else {
    if (colon == std::string::npos || colon == 0) return false;
    name = text.substr(0, colon);
  }
  if (colon + 1 >= text.size()) return false;
  int value = 0;
  const char* first = text.data() + colon + 1;
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(first, last, value);
  // The port must be digits to the very end and within 1 to 65535; the outputs are written only on
  // success.
  if (ec != std::errc() || end != last || value <= 0 || value > 65535) return false;
  *host = std::move(name);
  *port = value;
  return true;
}

}  // namespace tvhost
