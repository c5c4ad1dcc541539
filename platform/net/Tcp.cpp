/*
 * Opens non-blocking TCP listeners on numeric IPv4 or IPv6 addresses and accepts, reads and writes
 * their connections, mapping errno onto the kIo result codes. ListenTcp parses the address, binds
 * and listens, and returns a failure text that names the endpoint. AcceptTcp, Receive and Send
 * then act on the descriptors it yields, and LocalPort reads back the port the kernel picked when
 * the listener asked for port 0. Calls interrupted by a signal are retried.
 */
#include "platform/net/Tcp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace net {
namespace {

// Connections a listener keeps waiting before the event loop takes them.
constexpr int kBacklog = 64;

std::string Endpoint(const std::string& address, int port) {
  return (address.find(':') != std::string::npos ? "[" + address + "]" : address) + ":" +
         std::to_string(port);
}

}  // namespace

Expected<file::UniqueFd> ListenTcp(const std::string& address, int port) {
  const std::string where = Endpoint(address, port);
  // Port 0 passes this check and lets the kernel pick a port, which LocalPort then reports.
  if (port < 0 || port > 65535) return Expected<file::UniqueFd>::Failure(where + ": no such port");
  sockaddr_storage storage{};
  socklen_t length = 0;
  int family = AF_INET;
  // Both views alias the same storage. Only the one whose family parses is filled, and length
  // tells bind which size to read.
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    length = sizeof *v4;
  } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    family = AF_INET6;
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    length = sizeof *v6;
  } else {
    return Expected<file::UniqueFd>::Failure(address + " is no IPv4 or IPv6 address");
  }
  file::UniqueFd fd(::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return Expected<file::UniqueFd>::Failure(where + ": " + std::strerror(errno));
  // A server that restarts takes its port back at once, not after the
  // closed connections' wait.
  const int on = 1;
  ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&storage), length) != 0) {
    if (errno == EADDRINUSE) {
      return Expected<file::UniqueFd>::Failure(where + " is in use by another program");
    }
    return Expected<file::UniqueFd>::Failure(where + ": " + std::strerror(errno));
  }
  if (::listen(fd.Get(), kBacklog) != 0) {
    return Expected<file::UniqueFd>::Failure(where + ": " + std::strerror(errno));
  }
  return fd;
}

file::UniqueFd AcceptTcp(int listener) {
  return file::UniqueFd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
}

long Receive(int connection, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::recv(connection, buffer, size, 0);
    // A result of 0 means the peer closed its side, which is kIoClosed.
    if (got >= 0) return static_cast<long>(got);
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? kIoWouldBlock : kIoFailed;
  }
}

long Send(int connection, const char* data, std::size_t size) {
  // A zero-length send would return 0, which the code below maps to kIoFailed, so an empty write
  // reports kIoWouldBlock instead.
  if (size == 0) return kIoWouldBlock;
  for (;;) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error, reported as kIoFailed,
    // instead of SIGPIPE.
    const ssize_t sent = ::send(connection, data, size, MSG_NOSIGNAL);
    if (sent > 0) return static_cast<long>(sent);
    if (sent < 0 && errno == EINTR) continue;
    return sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? kIoWouldBlock : kIoFailed;
  }
}

int LocalPort(int listener) {
  sockaddr_storage storage{};
  socklen_t length = sizeof storage;
  if (::getsockname(listener, reinterpret_cast<sockaddr*>(&storage), &length) != 0) return -1;
  if (storage.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
  }
  return ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
}

}  // namespace net
