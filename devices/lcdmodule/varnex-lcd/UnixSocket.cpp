#include "devices/lcdmodule/varnex-lcd/UnixSocket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lcdmodule {
namespace {

bool MakeAddress(const std::filesystem::path& path, sockaddr_un& address, std::string& error) {
  address = {};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.empty() || text.size() >= sizeof(address.sun_path)) {
    error = "socket path '" + text + "' is empty or longer than " +
            std::to_string(sizeof(address.sun_path) - 1) + " bytes";
    return false;
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

std::string Describe(const char* what, const std::filesystem::path& path) {
  return std::string(what) + " '" + path.native() + "': " + std::strerror(errno);
}

}  // namespace

Fd ListenUnix(const std::filesystem::path& path, int type, std::string& error) {
  sockaddr_un address;
  if (!MakeAddress(path, address, error)) {
    return Fd();
  }
  // Step 1: is someone listening there? Then it is not ours to take. A
  // socket file that nobody answers on was left behind and is replaced.
  std::string ignored;
  if (ConnectUnix(path, type, ignored)) {
    error = "another module is already listening on '" + path.native() + "'";
    return Fd();
  }
  Fd fd(::socket(AF_UNIX, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) {
    error = Describe("cannot create a socket for", path);
    return Fd();
  }
  // Step 2: bind and listen under a name of our own, then move the socket
  // into place: programs that watch the folder connect as soon as the name
  // appears, and must then find a listener, not a refusal. Where the longer
  // name does not fit, the socket is bound in place.
  std::filesystem::path staging = path;
  staging += ".new-" + std::to_string(::getpid());
  sockaddr_un stagingAddress;
  std::string tooLong;
  const bool staged = MakeAddress(staging, stagingAddress, tooLong);
  const sockaddr_un& bound = staged ? stagingAddress : address;
  const std::filesystem::path& boundPath = staged ? staging : path;
  ::unlink(boundPath.c_str());
  if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&bound), sizeof(bound)) != 0) {
    error = Describe("cannot bind", boundPath);
    return Fd();
  }
  if (::listen(fd.Get(), 16) != 0) {
    error = Describe("cannot listen on", boundPath);
    ::unlink(boundPath.c_str());
    return Fd();
  }
  if (staged && ::rename(staging.c_str(), path.c_str()) != 0) {
    error = Describe("cannot move the socket into place at", path);
    ::unlink(staging.c_str());
    return Fd();
  }
  return fd;
}

Fd ConnectUnix(const std::filesystem::path& path, int type, std::string& error) {
  sockaddr_un address;
  if (!MakeAddress(path, address, error)) {
    return Fd();
  }
  Fd fd(::socket(AF_UNIX, type | SOCK_CLOEXEC, 0));
  if (!fd) {
    error = Describe("cannot create a socket for", path);
    return Fd();
  }
  if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    error = Describe("cannot connect to", path);
    return Fd();
  }
  return fd;
}

}  // namespace lcdmodule
