// The data socket in-process: acknowledgements survive a handle whose queue
// is full of unread input reports, and input reports take the announced
// length.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <vector>

#include "devices/lcdmodule/internal/Rc5Report.h"
#include "devices/lcdmodule/varnex-lcd/DataServer.h"
#include "testing/TestEnv.h"

namespace lcdmodule {
namespace {

class DataServerTest : public ::testing::Test {
 protected:
  void Open(DeviceIdentity identity) {
    m_server =
        std::make_unique<DataServer>(m_loop, testing_env::MakeDir("data") / "lcd.sock", identity);
    m_server->onReport = [this](DataServer::ClientId client, const Report& report) {
      m_reports.emplace_back(client, report);
    };
    std::string error;
    ASSERT_TRUE(m_server->Plug(error)) << error;
    m_handle = ConnectUnix(m_server->Path(), SOCK_SEQPACKET, error);
    ASSERT_TRUE(m_handle) << error;
    Turn();  // accept: the hello goes out
    ASSERT_EQ(Receive().size(), 7u);
  }

  void Turn() { m_loop.RunOnce(Clock::now()); }

  // The handle's next message, empty when none is waiting.
  std::vector<std::uint8_t> Receive() {
    std::vector<std::uint8_t> message(128);
    const ssize_t n = ::recv(m_handle.Get(), message.data(), message.size(), MSG_DONTWAIT);
    message.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return message;
  }

  EventLoop m_loop;
  std::unique_ptr<DataServer> m_server;
  Fd m_handle;
  std::vector<std::pair<DataServer::ClientId, Report>> m_reports;
};

TEST_F(DataServerTest, AcknowledgementWaitsForRoomInsteadOfClosingTheHandle) {
  Open(DeviceIdentity{});
  // Fill the handle's queue with input reports it does not read.
  const Report key = BuildRc5Report({0, 12, false});
  std::size_t queued = 0;
  while (m_server->Broadcast(key) == 1) {
    ASSERT_LT(++queued, 100000u);
  }
  ASSERT_GT(queued, 0u);

  const std::uint8_t write[9] = {'O', 0x0C, 0x01};
  ASSERT_EQ(::send(m_handle.Get(), write, sizeof(write), 0), 9);
  Turn();
  ASSERT_EQ(m_reports.size(), 1u);
  m_server->Ack(m_reports[0].first);
  EXPECT_EQ(m_server->ClientCount(), 1u);

  // The writer reads on while it waits: the inputs, then its acknowledgement.
  std::size_t inputs = 0;
  bool acknowledged = false;
  for (int round = 0; round < 1000 && !acknowledged; ++round) {
    for (std::vector<std::uint8_t> m = Receive(); !m.empty(); m = Receive()) {
      if (m[0] == 'I') {
        ++inputs;
      } else if (m == std::vector<std::uint8_t>{'A', 0}) {
        acknowledged = true;
      }
    }
    Turn();
  }
  EXPECT_TRUE(acknowledged);
  EXPECT_EQ(inputs, queued);
  EXPECT_EQ(m_server->ClientCount(), 1u);
}

TEST_F(DataServerTest, InputReportsTakeTheAnnouncedLength) {
  Open(DeviceIdentity{0x07C0, 0x1500, 3});
  ASSERT_EQ(m_server->Broadcast(BuildRc5Report({30, 53, false})), 1u);
  EXPECT_EQ(Receive(), (std::vector<std::uint8_t>{'I', 0x0C, 0x35, 0x5E}));
}

}  // namespace
}  // namespace lcdmodule
