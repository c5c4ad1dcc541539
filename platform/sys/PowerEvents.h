#pragma once
// Sleep and wake notifications from systemd-logind ("PrepareForSleep" on the
// system bus): the source the window layer turns into WM_POWERBROADCAST
// messages. Where there is no system bus there are no notifications, and no
// error.

#include <functional>
#include <memory>
#include <thread>

namespace sys {

class PowerEvents {
 public:
  // Called with true before the computer sleeps and with false after it woke.
  // Runs on the source's own thread; a caller that owns a window posts or
  // sends its message from here. The computer holds off sleeping (up to
  // logind's delay limit, 5 s unless configured) until the call for true has
  // returned, so a handler that sends synchronously finishes its last frame.
  using Handler = std::function<void(bool suspending)>;

  // Connects to the system bus ($DBUS_SYSTEM_BUS_ADDRESS, else the standard
  // socket) and starts listening.
  explicit PowerEvents(Handler handler);
  ~PowerEvents();  // stops listening; no handler call runs after it returned

  PowerEvents(const PowerEvents&) = delete;
  PowerEvents& operator=(const PowerEvents&) = delete;

  // Whether the system bus was reached and notifications can come.
  bool Listening() const { return m_listening; }

 private:
  struct Bus;
  void Run();

  Handler m_handler;
  std::unique_ptr<Bus> m_bus;
  int m_stopFd = -1;
  bool m_listening = false;
  std::thread m_thread;
};

}  // namespace sys
