// The server side of TCP as the LCDproc server uses it: a listener, a second
// listener on the same port refused with a clear text, and non-blocking
// moves of bytes that say when to wait and when the peer has gone.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

#include "platform/net/Tcp.h"

namespace {

file::UniqueFd Connect(int port) {
  file::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

TEST(Tcp, ListenAcceptAndMoveBytesWithoutBlocking) {
  auto listener = net::ListenTcp("127.0.0.1", 0);
  ASSERT_TRUE(listener) << listener.Error();
  const int port = net::LocalPort(listener->Get());
  ASSERT_GT(port, 0);
  EXPECT_FALSE(net::AcceptTcp(listener->Get())) << "nobody waits yet";

  file::UniqueFd peer = Connect(port);
  file::UniqueFd connection;
  for (int i = 0; i < 1000 && !connection; ++i) connection = net::AcceptTcp(listener->Get());
  ASSERT_TRUE(connection);

  char buffer[16];
  EXPECT_EQ(net::Receive(connection.Get(), buffer, sizeof buffer), net::kIoWouldBlock);
  ASSERT_EQ(::send(peer.Get(), "hello\n", 6, 0), 6);
  long got = net::kIoWouldBlock;
  while (got == net::kIoWouldBlock) got = net::Receive(connection.Get(), buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), "hello\n");
  EXPECT_EQ(net::Send(connection.Get(), "success\n", 8), 8);
  EXPECT_EQ(::recv(peer.Get(), buffer, sizeof buffer, 0), 8);

  peer.Reset();
  got = net::kIoWouldBlock;
  while (got == net::kIoWouldBlock) got = net::Receive(connection.Get(), buffer, sizeof buffer);
  EXPECT_EQ(got, net::kIoClosed);
  // Writing to a peer that has gone fails instead of raising SIGPIPE.
  long sent = 1;
  for (int i = 0; i < 100 && sent > 0; ++i) sent = net::Send(connection.Get(), "x", 1);
  EXPECT_EQ(sent, net::kIoFailed);
}

TEST(Tcp, RefusalsNameTheAddress) {
  auto first = net::ListenTcp("127.0.0.1", 0);
  ASSERT_TRUE(first);
  const int port = net::LocalPort(first->Get());
  const auto second = net::ListenTcp("127.0.0.1", port);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.Error(), "127.0.0.1:" + std::to_string(port) + " is in use by another program");
  EXPECT_EQ(net::ListenTcp("localhost", 13666).Error(), "localhost is no IPv4 or IPv6 address");
  EXPECT_TRUE(net::ListenTcp("::1", 0)) << "IPv6 loopback";
}

}  // namespace
