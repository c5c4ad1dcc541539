#pragma once
// The wait of a thread's message queue sleeps on file descriptors. Platform
// modules that learn of events through a descriptor of their own (an eventfd
// a reading thread signals, a socket, a netlink or bus connection) register
// it here and have their callback run on the registering thread, from inside
// its GetMessageA / PeekMessageA, like any other message of that thread.

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace user {

using WatchId = std::uint64_t;

// `events` are poll events (POLLIN, POLLOUT, …); the callback receives the
// events that occurred (POLLERR and POLLHUP included) and runs on the calling
// thread until the watch is removed. The descriptor stays the caller's to
// close, after UnwatchDescriptor. Returns 0 for a negative descriptor or an
// empty callback.
WatchId WatchDescriptor(int fd, short events, std::function<void(short revents)> callback);

// Removes a watch of the calling thread (also from inside its own callback).
// Returns false when the id is unknown on this thread.
bool UnwatchDescriptor(WatchId id);

// For a program with a poll loop of its own that shows windows: waits like
// poll(2) on `fds` (at most `timeoutMs`, -1 for ever) while the calling
// thread's windows get their messages (posted messages, timers and paints
// dispatched, sends and watches run). The number of ready descriptors, 0
// when the time is up or WM_QUIT came (it stays queued for the caller).
int PollWithMessages(pollfd* fds, std::size_t count, int timeoutMs);

}  // namespace user
