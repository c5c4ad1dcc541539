/*
 * Turns SIGINT and SIGTERM into a WM_CLOSE posted to a chosen window, by way of a self-pipe. The
 * handler only writes a byte. An InterruptWatch has the window thread's queue read the pipe and
 * post the close. CatchInterrupts must run before the watch is built, or the watch stays inactive.
 */
#include "platform/user/Interrupts.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/Diagnostics.h"
#include "platform/user/User.h"

namespace user {
namespace {

// The self-pipe: the handler may only write to it; the window's thread
// reads it among its other messages.
int g_pipe[2] = {-1, -1};

extern "C" void OnInterrupt(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

}  // namespace

bool CatchInterrupts() {
  // The pipe is made once; later calls only reinstall the handlers. Non-blocking keeps the
  // handler's write from ever stalling.
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    platform::Diagnose("Ctrl-C and SIGTERM cannot be caught (%s); they end the program at once",
                       std::strerror(errno));
    return false;
  }
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  return true;
}

InterruptWatch::InterruptWatch(HWND window) {
  if (g_pipe[0] < 0) {
    return;
  }
  m_watch = WatchDescriptor(g_pipe[0], POLLIN, [window](short) {
    char bytes[16];
    // Every pending byte is drained, so signals that pile up give one WM_CLOSE.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    PostMessageA(window, WM_CLOSE, 0, 0);
  });
}

InterruptWatch::~InterruptWatch() {
  if (m_watch != 0) {
    UnwatchDescriptor(m_watch);
  }
}

}  // namespace user
