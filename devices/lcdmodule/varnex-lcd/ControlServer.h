#pragma once
// The module's control socket: one text command per line, each answered by
// the owner's text, which ends with a line "ok" or "error: <text>".

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "devices/lcdmodule/varnex-lcd/EventLoop.h"
#include "devices/lcdmodule/varnex-lcd/UnixSocket.h"

namespace lcdmodule {

class ControlServer {
 public:
  // Turns one command line (without its line end) into the full answer.
  std::function<std::string(const std::string&)> onCommand;

  ControlServer(EventLoop& loop, std::filesystem::path path);
  ~ControlServer();
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  bool Open(std::string& error);

 private:
  struct Connection {
    Fd fd;
    std::string pending;
  };
  void Accept();
  void Receive(std::uint64_t id);
  void Close(std::uint64_t id);

  EventLoop& m_loop;
  std::filesystem::path m_path;
  Fd m_listener;
  std::map<std::uint64_t, Connection> m_connections;
  std::uint64_t m_nextId = 1;
};

}  // namespace lcdmodule
