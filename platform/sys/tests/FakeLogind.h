#pragma once
// Test support: a private message bus that stands in for the system bus, and
// a stand-in for logind on it that answers Inhibit and emits PrepareForSleep.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/ChildProcess.h"
#include "testing/TestEnv.h"
#include "testing/WaitUntil.h"

namespace sys_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using testing_env::WaitUntil;

// Whether a client can connect to the Unix socket at `path` now. The socket
// file appears when the daemon binds it, a moment before it listens.
inline bool Accepts(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof(address.sun_path)) return false;
  text.copy(address.sun_path, text.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// A private dbus-daemon listening on a socket in the test's folder.
class PrivateBus {
 public:
  PrivateBus() {
    const fs::path dir = testing_env::MakeDir("bus");
    m_socket = dir / "system_bus_socket";
    const fs::path config = dir / "bus.conf";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                             "Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><listen>unix:path="
                          << m_socket.string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    m_daemon = std::make_unique<testing_env::ChildProcess>(std::vector<std::string>{
        "dbus-daemon", "--config-file=" + config.string(), "--nofork", "--nopidfile"});
    m_up = m_daemon->Started() && WaitUntil([&] { return Accepts(m_socket); });
  }
  ~PrivateBus() { m_daemon->End(SIGTERM); }
  std::string Address() const { return "unix:path=" + m_socket.string(); }
  bool Up() const { return m_up; }

 private:
  fs::path m_socket;
  std::unique_ptr<testing_env::ChildProcess> m_daemon;
  bool m_up = false;
};

// Owns org.freedesktop.login1 on the private bus. Inhibit hands out the write
// end of a pipe, so the read end tells when the holder let go.
class FakeLogind {
 public:
  explicit FakeLogind(const std::string& address) {
    sd_bus_new(&m_bus);
    sd_bus_set_address(m_bus, address.c_str());
    sd_bus_set_bus_client(m_bus, 1);
    m_ok = sd_bus_start(m_bus) >= 0 &&
           sd_bus_add_object_vtable(m_bus, nullptr, "/org/freedesktop/login1",
                                    "org.freedesktop.login1.Manager", kVtable, this) >= 0 &&
           sd_bus_request_name(m_bus, "org.freedesktop.login1", 0) >= 0;
    m_thread = std::thread([this] { Run(); });
  }
  ~FakeLogind() {
    m_stop = true;
    m_thread.join();
    sd_bus_flush_close_unref(m_bus);
    for (int fd : m_held) ::close(fd);
  }
  bool Ok() const { return m_ok; }

  void Emit(bool suspending) {
    std::lock_guard lock(m_mutex);
    m_pending.push_back(suspending);
  }
  int InhibitCalls() {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_held.size());
  }
  std::string LastInhibit() {
    std::lock_guard lock(m_mutex);
    return m_lastInhibit;
  }
  // Whether the holder of the latest inhibitor has closed it.
  bool LatestReleased() {
    std::lock_guard lock(m_mutex);
    if (m_held.empty()) return false;
    pollfd p{m_held.back(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
  }

 private:
  static int OnInhibit(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto* self = static_cast<FakeLogind*>(userdata);
    const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
    if (sd_bus_message_read(message, "ssss", &what, &who, &why, &mode) < 0) return -EINVAL;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return -errno;
    const int r = sd_bus_reply_method_return(message, "h", pipe[1]);  // sends a copy
    ::close(pipe[1]);
    std::lock_guard lock(self->m_mutex);
    self->m_held.push_back(pipe[0]);
    self->m_lastInhibit = std::string(what) + "/" + mode;
    return r;
  }

  void Run() {
    while (!m_stop) {
      std::vector<bool> pending;
      {
        std::lock_guard lock(m_mutex);
        pending.swap(m_pending);
      }
      for (bool suspending : pending) {
        sd_bus_emit_signal(m_bus, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                           "PrepareForSleep", "b", static_cast<int>(suspending));
      }
      while (sd_bus_process(m_bus, nullptr) > 0) {
      }
      sd_bus_wait(m_bus, 5000);  // 5 ms
    }
  }

  static const sd_bus_vtable kVtable[];

  sd_bus* m_bus = nullptr;
  bool m_ok = false;
  std::atomic<bool> m_stop{false};
  std::mutex m_mutex;
  std::vector<bool> m_pending;
  std::vector<int> m_held;
  std::string m_lastInhibit;
  std::thread m_thread;
};

inline const sd_bus_vtable FakeLogind::kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ssss", "h", &FakeLogind::OnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("PrepareForSleep", "b", 0), SD_BUS_VTABLE_END};

}  // namespace sys_test
