#pragma once
// Test support: a stand-in VDR on a free loopback port, serving one client
// at a time on a thread of its own. It greets at once and answers each line
// after a set time (CHAN with channel 1, HITK as accepted, QUIT, anything
// else as without schedule), or, when silent, accepts and never writes. It
// keeps every line received with its arrival.

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tvhost_test {

class StandInVdr {
 public:
  using Clock = std::chrono::steady_clock;
  struct Line {
    Clock::time_point at;
    std::string text;
  };

  // Answers each line `answerAfter` after it arrived; silent without.
  // `ipv6` listens on ::1 instead of 127.0.0.1.
  explicit StandInVdr(std::optional<std::chrono::milliseconds> answerAfter, bool ipv6 = false)
      : m_answerAfter(answerAfter), m_ipv6(ipv6) {
    m_listener = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (ipv6) {
      auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
      in6->sin6_family = AF_INET6;
      in6->sin6_addr = in6addr_loopback;
      length = sizeof *in6;
    } else {
      auto* in4 = reinterpret_cast<sockaddr_in*>(&address);
      in4->sin_family = AF_INET;
      in4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      length = sizeof *in4;
    }
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::listen(m_listener, 8) == 0 &&
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      m_port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                          : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    }
    if (::pipe2(m_stop, O_CLOEXEC) != 0) m_port = 0;
    if (m_port != 0) m_thread = std::thread([this] { Serve(); });
  }
  ~StandInVdr() {
    if (m_thread.joinable()) {
      (void)!::write(m_stop[1], "x", 1);
      m_thread.join();
    }
    for (const int fd : m_held) ::close(fd);
    ::close(m_listener);
    ::close(m_stop[0]);
    ::close(m_stop[1]);
  }
  StandInVdr(const StandInVdr&) = delete;
  StandInVdr& operator=(const StandInVdr&) = delete;

  int Port() const { return m_port; }
  // The address for --vdr.
  std::string Address() const {
    return (m_ipv6 ? "[::1]:" : "127.0.0.1:") + std::to_string(m_port);
  }
  // The lines received that start with `prefix`, with their arrival.
  std::vector<Line> Received(const std::string& prefix) const {
    const std::lock_guard lock(m_mutex);
    std::vector<Line> lines;
    for (const Line& line : m_lines) {
      if (line.text.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
  }

 private:
  // Waits for `fd` (-1: none) to become readable until `deadline`; false
  // when the stand-in is to end first.
  bool Await(int fd, Clock::time_point deadline, bool* ready) const {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd fds[2] = {{m_stop[0], POLLIN, 0}, {fd, POLLIN, 0}};
    const int n =
        ::poll(fds, fd >= 0 ? 2 : 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if ((fds[0].revents & POLLIN) != 0) return false;
    *ready = n > 0 && fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    return true;
  }

  void Serve() {
    for (;;) {
      bool ready = false;
      if (!Await(m_listener, Clock::now() + std::chrono::hours(1), &ready)) return;
      if (!ready) continue;
      const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      if (!m_answerAfter) {
        m_held.push_back(client);  // open and unanswered until the end
        continue;
      }
      const bool goOn = Converse(client);
      ::close(client);
      if (!goOn) return;
    }
  }

  // One conversation; false when the stand-in is to end.
  bool Converse(int client) {
    const auto send = [client](const std::string& text) {
      const std::string wire = text + "\r\n";
      return ::send(client, wire.data(), wire.size(), MSG_NOSIGNAL) ==
             static_cast<ssize_t>(wire.size());
    };
    send("220 stand-in SVDRP VideoDiskRecorder 2.6.0; ready");
    std::string buffer;
    for (;;) {
      const auto end = buffer.find("\r\n");
      if (end == std::string::npos) {
        bool ready = false;
        if (!Await(client, Clock::now() + std::chrono::hours(1), &ready)) return false;
        char chunk[512];
        const ssize_t n = ready ? ::recv(client, chunk, sizeof chunk, 0) : 0;
        if (ready && n <= 0) return true;
        if (n > 0) buffer.append(chunk, static_cast<std::size_t>(n));
        continue;
      }
      const std::string line = buffer.substr(0, end);
      buffer.erase(0, end + 2);
      const auto arrived = Clock::now();
      {
        const std::lock_guard lock(m_mutex);
        m_lines.push_back({arrived, line});
      }
      // Only the stand-in's end cuts the wait short.
      bool ready = false;
      if (!Await(-1, arrived + *m_answerAfter, &ready)) return false;
      if (line.rfind("HITK ", 0) == 0) {
        send("250 Key \"" + line.substr(5) + "\" accepted");
      } else if (line == "CHAN") {
        send("250 1 Test TV");
      } else if (line == "QUIT") {
        send("221 stand-in closing connection");
        return true;
      } else {
        send("550 No schedule found");
      }
    }
  }

  std::optional<std::chrono::milliseconds> m_answerAfter;
  bool m_ipv6;
  int m_listener = -1;
  int m_port = 0;
  int m_stop[2] = {-1, -1};
  std::vector<int> m_held;  // the serving thread's until it ends
  mutable std::mutex m_mutex;
  std::vector<Line> m_lines;
  std::thread m_thread;
};

}  // namespace tvhost_test
