/*
 * Runs this process's side of the window directory: a listening Unix socket named after the pid in
 * the directory folder, served by one detached thread. Run polls the listening socket, an eventfd
 * and every connection; Read gathers one request frame per connection and passes it to
 * HandleRequest, which either fills the answer at once or hands the work to a window's owner
 * thread. Owner threads report back through Complete, which queues the reply under m_mutex and
 * writes the eventfd so that Run wakes and TakeCompletions moves the reply into the connection.
 * Write sends the answer and closes, and the sweep at the end of each loop turn erases every
 * connection whose fd is -1.
 */
#include "platform/user/directory/Endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Diagnostics.h"
#include "platform/EventFd.h"
#include "platform/file/Xdg.h"
#include "platform/user/core/Internal.h"
#include "platform/user/core/Window.h"
#include "platform/user/directory/DirectoryFrames.h"
#include "platform/user/directory/EndpointRequests.h"

namespace user::detail {
namespace {

using Clock = std::chrono::steady_clock;

// A peer gets this long to deliver its whole request.
constexpr auto kRequestTimeout = std::chrono::seconds(5);
// Connections beyond this many are closed at once.
constexpr std::size_t kMaxConnections = 64;

// One peer's state: `in` accumulates bytes until the header and then the body are complete,
// `header` is set once the first 12 bytes have parsed, `out` and `written` track the answer being
// sent, and an fd of -1 marks the entry for erasure by Run's sweep.
struct Connection {
  int fd = -1;
  std::vector<std::uint8_t> in;
  std::optional<FrameHeader> header;
  std::vector<std::uint8_t> out;
  std::size_t written = 0;
  bool awaiting = false;  // handed to a window's owner thread
  bool answered = false;  // close once `out` is written
  // Enforced only while the connection is neither awaiting nor answered, so a handed-over request
  // may take as long as its owner thread needs.
  Clock::time_point deadline;
};

class Endpoint {
 public:
  static Endpoint* Start();
  // Any thread: the answer to a request handed to an owner thread.
  void Complete(std::uint64_t connection, Reply reply);

 private:
  Endpoint(int listenFd, int wakeFd) : m_listen(listenFd), m_wake(wakeFd) {}
  void Run();
  void Accept();
  void Read(std::uint64_t id, Connection& c);
  void Write(Connection& c);
  bool Handle(std::uint64_t id, Connection& c, const Request& request);
  void Answer(Connection& c, std::vector<std::uint8_t> frame);
  void TakeCompletions();

  const int m_listen;
  const int m_wake;
  std::mutex m_mutex;  // guards m_done
  // Replies from owner threads, keyed by connection id, waiting for the endpoint thread to pick
  // them up.
  std::vector<std::pair<std::uint64_t, Reply>> m_done;
  // Endpoint thread only.
  std::map<std::uint64_t, Connection> m_connections;
  // Ids only grow, so a late completion for a closed connection finds no entry rather than
  // reaching a newer peer.
  std::uint64_t m_nextId = 1;
};

// Allocated and never freed, so the path still exists when the atexit handler runs at process end.
std::string* g_socketPath = nullptr;

void RemoveSocketAtExit() {
  if (g_socketPath != nullptr) {
    ::unlink(g_socketPath->c_str());
  }
}

Endpoint* Endpoint::Start() {
  const auto dir = DirectoryFolder();
  if (dir.empty()) {
    return nullptr;
  }
  // For pid 1234 the names are "1234.sock" and ".1234.tmp"; ListWindows removes a leftover
  // dot-name whose pid is gone.
  const std::string finalPath = (dir / (std::to_string(::getpid()) + ".sock")).string();
  const std::string tempPath = (dir / ("." + std::to_string(::getpid()) + ".tmp")).string();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path must also hold the terminating NUL, so the path has to be strictly shorter than the
  // array.
  if (finalPath.size() >= sizeof addr.sun_path || tempPath.size() >= sizeof addr.sun_path) {
    platform::Diagnose("window directory path too long for a socket: %s", finalPath.c_str());
    return nullptr;
  }
  std::memcpy(addr.sun_path, tempPath.c_str(), tempPath.size() + 1);
  // Non-blocking so that Accept can loop until accept4 reports no more pending connections; the
  // stale temp name is unlinked next because bind fails on an existing path.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    return nullptr;
  }
  ::unlink(tempPath.c_str());
  // Listening before the rename: a name in the directory is always answered
  // while its process lives, so a refused connection means a dead process.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::chmod(tempPath.c_str(), 0600) != 0 || ::listen(fd, 64) != 0 ||
      ::rename(tempPath.c_str(), finalPath.c_str()) != 0) {
    // Any of the four steps may fail; the final name cannot exist yet because the rename comes
    // last, so only the temp name is removed.
    platform::Diagnose("cannot open the window directory entry %s: %s", finalPath.c_str(),
                       std::strerror(errno));
    ::unlink(tempPath.c_str());
    ::close(fd);
    return nullptr;
  }
  // The eventfd is how owner threads wake the poll loop from Complete.
  const Expected<int> wake = platform::MakeEventFd("the window directory entry");
  if (!wake) {
    platform::Diagnose("%s", wake.Error().c_str());
    ::unlink(finalPath.c_str());
    ::close(fd);
    return nullptr;
  }
  g_socketPath = new std::string(finalPath);
  // The handler unlinks the final name when the process exits normally.
  std::atexit(RemoveSocketAtExit);
  // Never destroyed: the thread serves until the process ends.
  auto* endpoint = new Endpoint(fd, *wake);
  // Detached on purpose, since Run only returns when poll fails and the endpoint object is never
  // destroyed.
  std::thread([endpoint] { endpoint->Run(); }).detach();
  return endpoint;
}

Endpoint* g_endpoint = nullptr;

// Called on owner threads. The eventfd counter adds up, so several completions queued before the
// loop wakes are all drained by the single read in TakeCompletions.
void Endpoint::Complete(std::uint64_t connection, Reply reply) {
  {
    std::lock_guard lock(m_mutex);
    m_done.emplace_back(connection, reply);
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof one);
}

void Endpoint::TakeCompletions() {
  std::uint64_t value = 0;
  // Reading resets the eventfd counter; swapping empties m_done under the lock, so the lock is not
  // held while replies are encoded.
  [[maybe_unused]] ssize_t n = ::read(m_wake, &value, sizeof value);
  std::vector<std::pair<std::uint64_t, Reply>> done;
  {
    std::lock_guard lock(m_mutex);
    done.swap(m_done);
  }
  for (const auto& [id, reply] : done) {
    auto it = m_connections.find(id);
    if (it != m_connections.end()) {  // else the asker has gone meanwhile
      it->second.awaiting = false;
      Answer(it->second, EncodeReply(reply));
    }
  }
}

// Only stores the frame and marks the connection answered; the bytes go out in Write, called from
// Run.
void Endpoint::Answer(Connection& c, std::vector<std::uint8_t> frame) {
  c.out = std::move(frame);
  c.written = 0;
  c.answered = true;
}

// Loops until accept4 fails, which on the non-blocking socket includes an empty backlog. Over the
// cap a connection is accepted and closed at once, so it does not linger in the backlog.
void Endpoint::Accept() {
  for (;;) {
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      return;
    }
    if (m_connections.size() >= kMaxConnections) {
      ::close(fd);
      continue;
    }
    Connection c;
    c.fd = fd;
    c.deadline = Clock::now() + kRequestTimeout;
    m_connections.emplace(m_nextId++, std::move(c));
  }
}

// Reads what has arrived; returns with c.fd closed (-1) when the connection
// is to go.
void Endpoint::Read(std::uint64_t id, Connection& c) {
  // A request larger than 256 bytes, such as a kSetText with long text, is assembled over several
  // poll turns.
  std::array<std::uint8_t, 256> buffer{};
  const ssize_t n = ::read(c.fd, buffer.data(), buffer.size());
  // End of stream or a hard error closes; EAGAIN and EINTR leave the connection as it is.
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
    ::close(c.fd);
    c.fd = -1;
    return;
  }
  // The read still drains the socket, so extra bytes after the request are discarded rather than
  // left to wake poll again.
  if (n < 0 || c.awaiting || c.answered) {
    return;  // one request per connection: anything more is ignored
  }
  c.in.insert(c.in.end(), buffer.begin(), buffer.begin() + n);
  if (!c.header && c.in.size() >= kHeaderSize) {
    c.header = ParseHeader(std::span(c.in.data(), kHeaderSize));
    if (!c.header || c.header->kind >= FrameKind::kReply) {  // answers are not requests
      ::close(c.fd);
      c.fd = -1;
      return;
    }
  }
  // A header with length 20 waits until `in` holds 32 bytes; the body span covers exactly those 20
  // bytes.
  if (c.header && c.in.size() >= kHeaderSize + c.header->length) {
    auto request = ParseRequest(*c.header, std::span(c.in.data() + kHeaderSize, c.header->length));
    if (!request || !Handle(id, c, *request)) {
      ::close(c.fd);
      c.fd = -1;
    }
  }
}

// The completion captures the id, not `c`, because the map entry may be erased before the owner
// thread answers; Complete then finds no entry.
bool Endpoint::Handle(std::uint64_t id, Connection& c, const Request& request) {
  std::vector<std::uint8_t> answer;
  switch (HandleRequest(request, answer, [this, id](const Reply& reply) { Complete(id, reply); })) {
    case Handling::kAnswered:
      Answer(c, std::move(answer));
      return true;
    case Handling::kHandedOver:
      c.awaiting = true;
      return true;
    case Handling::kInvalid:
      break;
  }
  return false;
}

// Stops on EAGAIN or EINTR with the fd open, so Run polls for POLLOUT; a full send or a hard error
// closes, as each connection carries exactly one answer.
void Endpoint::Write(Connection& c) {
  while (c.written < c.out.size()) {
    const ssize_t n =
        ::send(c.fd, c.out.data() + c.written, c.out.size() - c.written, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) {
        return;
      }
      break;
    }
    c.written += static_cast<std::size_t>(n);
  }
  ::close(c.fd);
  c.fd = -1;
}

// The listening socket and the eventfd take the first two poll slots, so connection i sits at
// fds[i + 2].
void Endpoint::Run() {
  std::vector<pollfd> fds;
  std::vector<std::uint64_t> ids;
  for (;;) {
    fds.clear();
    ids.clear();
    fds.push_back({m_listen, POLLIN, 0});
    fds.push_back({m_wake, POLLIN, 0});
    auto now = Clock::now();
    // The nearest request deadline among connections still being read, or -1 to block when there
    // is none: with 1200 ms and 300 ms left it is 300, and a deadline already passed gives 0.
    int timeout = -1;
    for (auto& [id, c] : m_connections) {
      const bool writing = c.answered && c.written < c.out.size();
      fds.push_back({c.fd, static_cast<short>(writing ? POLLOUT : POLLIN), 0});
      ids.push_back(id);
      if (!c.awaiting && !c.answered) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(c.deadline - now).count();
        const int ms = static_cast<int>(std::max<long long>(0, left));
        timeout = timeout < 0 ? ms : std::min(timeout, ms);
      }
    }
    // Any poll failure but EINTR stops this thread from serving.
    if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
      platform::Diagnose("window directory endpoint: %s", std::strerror(errno));
      return;
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // All ids were collected before poll, and entries are only erased by the sweep below, so
      // each id still exists here.
      auto& c = m_connections[ids[i]];
      const short revents = fds[i + 2].revents;
      // The fd is not open; it is just marked for erasure.
      if ((revents & POLLNVAL) != 0) {
        c.fd = -1;
      } else if ((revents & POLLOUT) != 0) {
        Write(c);
      } else if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        Read(ids[i], c);
      }
      // A request that Read answered at once in this same turn gets its first send now instead of
      // after the next poll.
      if (c.fd >= 0 && c.answered && c.written == 0 && !c.out.empty() && (revents & POLLOUT) == 0) {
        Write(c);  // answered while reading: try at once
      }
    }
    // Completions are handled after the connection loop; their answers get a first send
    // immediately.
    if ((fds[1].revents & POLLIN) != 0) {
      TakeCompletions();
      for (auto& [id, c] : m_connections) {
        if (c.fd >= 0 && c.answered && c.written == 0) {
          Write(c);
        }
      }
    }
    // Accepted connections join the poll set on the next turn.
    if ((fds[0].revents & POLLIN) != 0) {
      Accept();
    }
    now = Clock::now();
    // Closes connections past their deadline that have not delivered a whole request, then erases
    // every closed one.
    for (auto it = m_connections.begin(); it != m_connections.end();) {
      auto& c = it->second;
      if (c.fd >= 0 && !c.awaiting && !c.answered && now >= c.deadline) {
        ::close(c.fd);  // too slow to say what it wants
        c.fd = -1;
      }
      it = c.fd < 0 ? m_connections.erase(it) : std::next(it);
    }
  }
}

}  // namespace

// mkdir's result is ignored because it fails whenever the folder already exists; lstat then
// requires a real directory, not a symlink, owned by this user, and group or other permission bits
// are removed.
std::filesystem::path DirectoryFolder() {
  const auto base = file::RuntimeDir();
  if (base.empty()) {
    return {};
  }
  auto dir = base / "windows";
  ::mkdir(dir.c_str(), 0700);
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    return {};
  }
  if ((st.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    return {};
  }
  return dir;
}

// If Start fails, g_endpoint stays null and later calls do not try again.
void EnsureEndpoint() {
  static std::once_flag once;
  std::call_once(once, [] { g_endpoint = Endpoint::Start(); });
}

}  // namespace user::detail
