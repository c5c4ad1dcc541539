// The server on real sockets in the thread's event loop: one reply per line,
// listen and ignore, keys to the clients that reserved them, pictures only
// when they change, and the bad-input cases: a line over 8 KiB, a client
// that never reads, one that vanishes mid-line, more than 64 clients.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "hosts/lcdproc/internal/LcdServer.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/EventLoop.h"

namespace {

using namespace std::chrono_literals;
using lcdproc::LcdServer;

// Runs the thread's event loop until `done` holds (or 10 s pass).
bool Pump(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    user::PollWithMessages(nullptr, 0, 5);
  }
  return true;
}

class Peer {
 public:
  // `receiveBuffer` > 0: a small window, so that unread replies pile up on
  // the server's side soon.
  explicit Peer(int port, int receiveBuffer = 0)
      : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (receiveBuffer > 0) {
      ::setsockopt(m_fd.Get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected = ::connect(m_fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  bool Connected() const { return m_connected; }
  // Writes what the connection takes without waiting, pumping the server in
  // between; what is left after a second is dropped.
  void Write(const std::string& text) {
    std::size_t at = 0;
    const auto deadline = std::chrono::steady_clock::now() + 1s;
    while (at < text.size() && std::chrono::steady_clock::now() < deadline) {
      const ssize_t sent =
          ::send(m_fd.Get(), text.data() + at, text.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent > 0) {
        at += static_cast<std::size_t>(sent);
      } else if (sent < 0 && errno != EAGAIN) {
        return;
      } else {
        user::PollWithMessages(nullptr, 0, 1);
      }
    }
  }
  // What has arrived so far (without waiting); "<closed>" appended once the
  // server has ended the connection.
  const std::string& Received() {
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::recv(m_fd.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (got > 0) {
        m_received.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      if (got == 0 && !m_closed) {
        m_closed = true;
        m_received += "<closed>";
      }
      break;
    }
    return m_received;
  }
  // Pumps the server until `count` lines have come; the lines.
  std::string Lines(std::size_t count) {
    Pump([&] {
      return std::count(Received().begin(), Received().end(), '\n') >= static_cast<long>(count) ||
             m_closed;
    });
    std::string lines = m_received;
    m_received.clear();
    return lines;
  }
  void Close() { m_fd.Reset(); }

 private:
  file::UniqueFd m_fd;
  bool m_connected = false;
  bool m_closed = false;
  std::string m_received;
};

class LcdServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = LcdServer::Create("127.0.0.1", 0);
    ASSERT_TRUE(server) << server.Error();
    m_server = std::move(*server);
    m_server->onPicture = [this](HBITMAP picture) {
      ++m_pictures;
      gdi::DeleteObject(picture);
    };
    m_server->onDemand = [this](lcdproc::Demand demand) { m_demands.push_back(demand); };
  }

  std::unique_ptr<Peer> Greeted() {
    auto peer = std::make_unique<Peer>(m_server->Port());
    EXPECT_TRUE(peer->Connected());
    peer->Write("hello\n");
    EXPECT_EQ(peer->Lines(1).rfind("connect LCDproc 0.5.9 protocol 0.4 lcd wid 21 hgt 8", 0), 0u);
    return peer;
  }

  std::unique_ptr<LcdServer> m_server;
  int m_pictures = 0;
  std::vector<lcdproc::Demand> m_demands;
};

TEST_F(LcdServerTest, RepliesListenIgnoreAndDemand) {
  m_server->SetVisible(true);
  auto a = Greeted();
  // Many lines in one write, CR LF too: each gets its reply, in order.
  a->Write("client_set -name A\r\nscreen_add one\nnoop\nscreen_set one -priority foreground\n");
  EXPECT_EQ(a->Lines(5), "success\nsuccess\nlisten one\nnoop complete\nsuccess\n");
  EXPECT_EQ(m_demands, std::vector<lcdproc::Demand>{lcdproc::Demand::kInfo});

  auto b = Greeted();
  b->Write("screen_add two\nscreen_set two -priority alert\n");
  EXPECT_EQ(b->Lines(3), "success\nsuccess\nlisten two\n");
  EXPECT_EQ(a->Lines(1), "ignore one\n");
  EXPECT_EQ(m_demands.back(), lcdproc::Demand::kAlert);

  // The display goes to another program: the shown screen is ignored.
  m_server->SetVisible(false);
  EXPECT_EQ(b->Lines(1), "ignore two\n");
  m_server->SetVisible(true);
  EXPECT_EQ(b->Lines(1), "listen two\n");

  // A client that goes takes its screens along.
  b->Close();
  EXPECT_EQ(a->Lines(1), "listen one\n");
  EXPECT_EQ(m_demands.back(), lcdproc::Demand::kInfo);
  a->Write("screen_set one -priority background\n");
  EXPECT_EQ(a->Lines(1), "success\n");
  EXPECT_EQ(m_demands.back(), lcdproc::Demand::kNone);
  a->Write("bye\n");
  EXPECT_EQ(a->Lines(1), "<closed>");
}

TEST_F(LcdServerTest, KeysGoToTheClientThatReservedThem) {
  m_server->SetVisible(true);
  auto a = Greeted();
  auto b = Greeted();
  a->Write("screen_add s\nkey_add s Up\nclient_add_key -shared Down\n");
  EXPECT_EQ(a->Lines(4), "success\nlisten s\nsuccess\nsuccess\n");
  b->Write("client_add_key -exclusively Enter\nclient_add_key Down\n");
  EXPECT_EQ(b->Lines(2), "success\nsuccess\n");
  EXPECT_TRUE(m_server->RouteKey("Enter"));
  EXPECT_EQ(b->Lines(1), "key Enter\n");
  EXPECT_TRUE(m_server->RouteKey("Up"));
  EXPECT_TRUE(m_server->RouteKey("Down")) << "the shown screen's client first";
  EXPECT_EQ(a->Lines(2), "key Up\nkey Down\n");
  EXPECT_FALSE(m_server->RouteKey("Escape"));
}

TEST_F(LcdServerTest, PicturesOnlyWhenWhatIsShownChanges) {
  auto a = Greeted();
  a->Write(
      "screen_add s\nscreen_set s -heartbeat off\nwidget_add s w string\n"
      "widget_set s w 1 1 hi\n");
  a->Lines(4);
  m_server->Tick();
  EXPECT_EQ(m_pictures, 1);
  for (int i = 0; i < 8; ++i) m_server->Tick();
  EXPECT_EQ(m_pictures, 1) << "nothing moved";
  a->Write("widget_set s w 1 1 hi\n");  // the same text again
  a->Lines(1);
  m_server->Tick();
  EXPECT_EQ(m_pictures, 1) << "an equal picture is not handed on";
  a->Write("widget_set s w 1 1 ho\n");
  a->Lines(1);
  m_server->Tick();
  EXPECT_EQ(m_pictures, 2);
  a->Write("screen_set s -heartbeat on\n");
  a->Lines(1);
  for (int i = 0; i < 16; ++i) m_server->Tick();
  EXPECT_GE(m_pictures, 2 + 4) << "the heart beats every half second";
  EXPECT_LE(m_pictures, 2 + 5);
}

TEST_F(LcdServerTest, BadInputEndsOnlyTheClientAtFault) {
  auto a = Greeted();
  // A line over 8 KiB: refused once, the next line served.
  a->Write(std::string(9000, 'x') + "\nnoop\n");
  EXPECT_EQ(a->Lines(2), "huh? Could not parse command\nnoop complete\n");

  // A client that vanishes mid-line.
  {
    auto gone = Greeted();
    gone->Write("screen_add half\nwidget_add ha");
    EXPECT_EQ(gone->Lines(1), "success\n");
  }
  Pump([&] { return m_server->ClientCount() == 1; });

  // A client that never reads: dropped once its replies pile up.
  Peer deaf(m_server->Port(), 4096);
  ASSERT_TRUE(Pump([&] { return m_server->ClientCount() == 2; }));
  std::string noops;
  for (int i = 0; i < 2000; ++i) noops += "noop\n";
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (m_server->ClientCount() == 2 && std::chrono::steady_clock::now() < deadline) {
    deaf.Write(noops);
  }
  EXPECT_EQ(m_server->ClientCount(), 1u);
  a->Write("noop\n");
  EXPECT_EQ(a->Lines(1), "noop complete\n") << "the others are served";

  // 64 clients at once; the 65th is closed at once.
  std::vector<std::unique_ptr<Peer>> many;
  while (many.size() + 1 < lcdproc::kMaxClients) {
    many.push_back(std::make_unique<Peer>(m_server->Port()));
    ASSERT_TRUE(Pump([&] { return m_server->ClientCount() == many.size() + 1; }));
  }
  Peer extra(m_server->Port());
  EXPECT_EQ(extra.Lines(1), "<closed>");
  many.front()->Write("hello\n");
  EXPECT_EQ(many.front()->Lines(1).substr(0, 7), "connect");
}

}  // namespace
