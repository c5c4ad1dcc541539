#pragma once
// Short SVDRP conversations with VDR: connect, read the greeting, send the
// commands one after the other, QUIT, close. VDR serves one client at a
// time, so the connection is never kept between conversations. Every step
// (resolving the name, connecting, each reply) is bounded by two seconds,
// and Cancel() ends a conversation in progress at once.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/tv/internal/Svdrp.h"

namespace tvhost {

class SvdrpClient {
 public:
  // `host` a name or address (an IPv6 address without brackets), `port`
  // VDR's SVDRP port.
  SvdrpClient(std::string host, int port);
  ~SvdrpClient();
  SvdrpClient(const SvdrpClient&) = delete;
  SvdrpClient& operator=(const SvdrpClient&) = delete;

  // One conversation, opened when Open() succeeds and ended with QUIT when
  // the object goes. Used by one thread at a time.
  class Conversation {
   public:
    explicit Conversation(SvdrpClient& client);
    ~Conversation();
    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;

    // Connects and reads the greeting; false when VDR cannot be reached or
    // refuses this host (the reason in the client's LastError()).
    bool Open();
    // The reply to `command`; nullopt when VDR breaks off or does not
    // answer in time, which ends the conversation. PUTE-style data follows
    // the command as further lines of the same string, separated by "\n".
    std::optional<std::vector<SvdrpLine>> Ask(const std::string& command);

   private:
    class Connection;
    SvdrpClient& m_client;
    std::unique_ptr<Connection> m_connection;
  };

  // The reply of each command, in order, in one conversation; nullopt when
  // VDR cannot be reached or breaks off (the reason in LastError()).
  std::optional<std::vector<std::vector<SvdrpLine>>> Converse(
      const std::vector<std::string>& commands);

  // From any thread: the conversation in progress ends at once, and every
  // later step fails at once. For the end of the program.
  void Cancel();

  const std::string& LastError() const { return m_lastError; }
  // "host:port", or "[address]:port" for an IPv6 address.
  std::string Address() const;

 private:
  std::string m_host;
  int m_port;
  std::string m_lastError;
  int m_cancel = -1;  // readable once Cancel() was called
};

// "HOST:PORT" or "[IPV6-ADDRESS]:PORT" into its parts (the address without
// its brackets); false for anything else.
bool ParseHostPort(const std::string& text, std::string* host, int* port);

}  // namespace tvhost
