#pragma once
// Internal: how the window directory's endpoint answers one request from
// another process (EndpointRequests.cpp), apart from the socket loop that
// reads the requests and writes the answers (Endpoint.cpp).

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/user/directory/DirectoryFrames.h"

namespace user::detail {

enum class Handling {
  kAnswered,    // `answer` holds the reply frame
  kHandedOver,  // a window's owner thread calls `complete` later, on its thread
  kInvalid,     // a request no peer may send: the connection closes
};

// Answers `request`: the list of top-level windows, a window's visibility
// and refused requests at once; messages, showing, clicks and tray events
// on the owner thread of the window they name.
Handling HandleRequest(const Request& request, std::vector<std::uint8_t>& answer,
                       const std::function<void(Reply)>& complete);

}  // namespace user::detail
