// The bridge to VDR in the test's own process, beside stand-ins of VDR: its
// answers never wait for VDR, its end does not wait for a silent VDR, and
// names and addresses (IPv6 too) are reached within the time of a step.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "hosts/tv/internal/SvdrpClient.h"
#include "hosts/tv/internal/VdrSource.h"
#include "hosts/tv/tests/StandInVdr.h"
#include "testing/WaitUntil.h"

namespace tvhost {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tvhost_test::StandInVdr;

TEST(VdrSource, SilentVdrHoldsUpNeitherAnswersNorKeysNorTheEnd) {
  StandInVdr vdr(std::nullopt);
  ASSERT_NE(vdr.Port(), 0);
  const auto begun = Clock::now();
  {
    VdrSource source("127.0.0.1", vdr.Port(), nullptr);
    TvState state;
    // The thread waits for the greeting meanwhile.
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(source.Read(&state));
      EXPECT_EQ(state.channelNumber, 0);
      source.Act(126);
      source.Act(173);
    }
    EXPECT_LT(Clock::now() - begun, 100ms);
  }
  EXPECT_LT(Clock::now() - begun, 1s) << "the end waited for VDR";
}

TEST(VdrSource, KeysForASlowVdrGoInOrderWithRepeatsMerged) {
  StandInVdr vdr(300ms);
  ASSERT_NE(vdr.Port(), 0);
  VdrSource source("127.0.0.1", vdr.Port(), nullptr);
  TvState state;
  for (int i = 0; i < 5; ++i) source.Act(126);
  source.Act(173);
  ASSERT_TRUE(source.Read(&state));
  ASSERT_TRUE(testing_env::WaitUntil([&] { return !vdr.Received("HITK Ok").empty(); }, 5s));
  // The first press may have gone before the others came.
  std::vector<std::string> keys;
  for (const auto& line : vdr.Received("HITK")) keys.push_back(line.text);
  ASSERT_GE(keys.size(), 2U);
  ASSERT_LE(keys.size(), 3U);
  EXPECT_EQ(keys.back(), "HITK Ok");
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) EXPECT_EQ(keys[i], "HITK Volume+");
}

TEST(VdrSource, PromptVdrOverIpv6IsShownAfterARead) {
  StandInVdr vdr(0ms, /*ipv6=*/true);
  ASSERT_NE(vdr.Port(), 0);
  std::string host;
  int port = 0;
  ASSERT_TRUE(ParseHostPort(vdr.Address(), &host, &port));
  VdrSource source(host, port, nullptr);
  TvState state;
  EXPECT_TRUE(
      testing_env::WaitUntil([&] { return source.Read(&state) && state.channelNumber == 1; }, 5s));
  EXPECT_EQ(SvdrpClient(host, port).Address(), vdr.Address());
}

TEST(SvdrpClient, AnUnknownNameFailsWithinTheTimeOfAStep) {
  SvdrpClient client("no-such-host.invalid", 6419);
  const auto begun = Clock::now();
  EXPECT_FALSE(client.Converse({"CHAN"}));
  EXPECT_LT(Clock::now() - begun, 2500ms);
  EXPECT_EQ(client.LastError().rfind("cannot resolve no-such-host.invalid", 0), 0U)
      << client.LastError();
}

}  // namespace
}  // namespace tvhost
