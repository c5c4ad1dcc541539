#pragma once
// Unix socket helpers for the module's data and control sockets.

#include <filesystem>
#include <string>

namespace lcdmodule {

// An owned descriptor, closed on destruction.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : m_fd(fd) {}
  Fd(Fd&& other) noexcept : m_fd(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }

  int get() const { return m_fd; }
  explicit operator bool() const { return m_fd >= 0; }
  int Release();
  void Reset();

 private:
  int m_fd = -1;
};

// Binds and listens on `path` (a non-blocking, close-on-exec socket of `type`,
// SOCK_SEQPACKET or SOCK_STREAM). A socket file left behind by a module that
// died is replaced; a live one (something accepts connections there) is an
// error. On failure returns an invalid Fd and describes why in `error`.
Fd ListenUnix(const std::filesystem::path& path, int type, std::string& error);

// Connects to `path` (blocking). Invalid Fd and `error` on failure.
Fd ConnectUnix(const std::filesystem::path& path, int type, std::string& error);

}  // namespace lcdmodule
