#pragma once
// The eventfd that wakes a thread waiting in poll: message queues, reading
// threads and watchers of the platform all make theirs here, so that its
// failure (the process is out of descriptors) reaches every caller the same
// way, as a failure with its text.

#include "platform/Expected.h"

namespace platform {

// A non-blocking, close-on-exec eventfd. `what` names its use in the
// failure's text: "eventfd for <what>: <reason>".
Expected<int> MakeEventFd(const char* what);

// Adds one to the counter (wakes a waiting poll); failures are ignored.
void SignalEventFd(int fd);

}  // namespace platform
