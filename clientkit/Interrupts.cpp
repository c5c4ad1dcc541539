/*
 * Turns SIGINT and SIGTERM into WM_CLOSE through a self-pipe: the handler writes one byte, and a
 * descriptor watch on the window's thread drains the pipe and posts the close. CatchInterrupts
 * must run before an InterruptWatch is built, or the watch registers nothing.
 */
#include "clientkit/Interrupts.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>

#include "platform/user/User.h"

namespace clientkit {
namespace {

// The self-pipe: the handler may only write to it; the window's thread
// reads it among its other messages.
int g_pipe[2] = {-1, -1};

extern "C" void OnInterrupt(int) {
  const char byte = 1;
  // write is async-signal-safe; the pipe is non-blocking, so a full pipe drops the byte instead of
  // blocking the handler.
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

}  // namespace

void CatchInterrupts() {
  // The pipe is made once; later calls only reinstall the handlers.
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

InterruptWatch::InterruptWatch(HWND window) {
  if (g_pipe[0] < 0) {
    return;
  }
  m_watch = user::WatchDescriptor(g_pipe[0], POLLIN, [window](short) {
    char bytes[16];
    // Drains every pending byte, so several signals at once give one WM_CLOSE.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    user::PostMessageA(window, user::WM_CLOSE, 0, 0);
  });
}

InterruptWatch::~InterruptWatch() {
  if (m_watch != 0) {
    user::UnwatchDescriptor(m_watch);
  }
}

}  // namespace clientkit
