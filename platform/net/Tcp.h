#pragma once
// TCP for a server in one event loop: a listening socket and the
// connections it accepts, all non-blocking, so that one slow or silent peer
// never holds up the others. Descriptors go into the thread's event loop
// (user::WatchDescriptor); these calls only move bytes.

#include <cstddef>
#include <string>

#include "platform/Expected.h"
#include "platform/file/UniqueFd.h"

namespace net {

// Listens on `address` (an IPv4 or IPv6 literal: "127.0.0.1", "::1",
// "0.0.0.0", "::") at `port`. The failure's text names the address and the
// cause; a port another program listens on says "is in use".
Expected<file::UniqueFd> ListenTcp(const std::string& address, int port);

// The next waiting connection of `listener`, non-blocking; an empty
// descriptor when none waits (or it went before it was taken).
file::UniqueFd AcceptTcp(int listener);

// What Receive and Send did: bytes moved (> 0), or one of these.
inline constexpr long kIoWouldBlock = -1;  // nothing now; wait for the descriptor
inline constexpr long kIoClosed = 0;       // the peer has ended (Receive only)
inline constexpr long kIoFailed = -2;      // the connection is broken

long Receive(int connection, char* buffer, std::size_t size);
// Never raises SIGPIPE: a peer that went away is kIoFailed.
long Send(int connection, const char* data, std::size_t size);

// The port a listening socket was bound to (for a listener on port 0).
int LocalPort(int listener);

}  // namespace net
