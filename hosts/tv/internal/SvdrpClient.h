#pragma once
// A short SVDRP conversation with VDR: connect, read the greeting, send the
// commands one after the other, QUIT, close. VDR serves one client at a
// time, so the connection is never kept between conversations.

#include <optional>
#include <string>
#include <vector>

#include "hosts/tv/internal/Svdrp.h"

namespace tvhost {

class SvdrpClient {
 public:
  // `host` a name or address, `port` VDR's SVDRP port.
  SvdrpClient(std::string host, int port);

  // The reply of each command, in order; nullopt when VDR cannot be reached
  // or breaks off (the reason in LastError()). PUTE-style data follows a
  // command as further lines of the same string, separated by "\n".
  std::optional<std::vector<std::vector<SvdrpLine>>> Converse(
      const std::vector<std::string>& commands);

  const std::string& LastError() const { return m_lastError; }
  std::string Address() const { return m_host + ":" + std::to_string(m_port); }

 private:
  std::string m_host;
  int m_port;
  std::string m_lastError;
};

// "HOST:PORT" into its parts; false for anything else.
bool ParseHostPort(const std::string& text, std::string* host, int* port);

}  // namespace tvhost
