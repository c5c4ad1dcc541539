// Taking the display across real processes: `varnex-ctl hold` clients, each
// with its own window, take the display from one another through the
// registered control, as the suite's programs do.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "arbiter/tests/HoldClient.h"
#include "arbiter/tests/LaunchLog.h"
#include "arbiter/tests/ScaledLockPause.h"
#include "platform/file/SharedFile.h"
#include "platform/user/Messages.h"
#include "platform/user/User.h"
#include "testing/ChildProcess.h"
#include "testing/FileText.h"
#include "testing/RegisteredModule.h"
#include "testing/TestEnv.h"

namespace {

using testing_env::ReadFileText;

using arbiter_test::HoldClient;
using namespace std::chrono_literals;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

std::filesystem::path LockFile() {
  return testing_env::SettingsFile("Varnex.lck");
}

// Handles what reaches this thread's windows for a while.
void Pump(std::chrono::milliseconds time) {
  const auto end = Clock::now() + time;
  while (Clock::now() < end) {
    user::MSG msg{};
    while (user::PeekMessageA(&msg, nullptr, 0, 0, user::PM_REMOVE)) {
      user::DispatchMessageA(&msg);
    }
    std::this_thread::sleep_for(2ms);
  }
}

void CloseWindowOf(const std::string& windowClass, const std::string& caption) {
  const HWND window = user::FindWindowA(windowClass.c_str(), caption.c_str());
  ASSERT_NE(window, nullptr) << caption;
  user::SendMessageA(window, user::WM_CLOSE, 0, 0);
}

class TakeoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(testing_env::RegisterModule(VARNEXX_SCALED_PATH).empty());
    UseTimeDivisor(10);
  }

  // The clients started from now on sleep 1/divisor of the real pauses.
  static void UseTimeDivisor(int divisor) {
    setenv(arbiter::kTestTimeDivisorVariable, std::to_string(divisor).c_str(), 1);
  }

  // Another program's hold with `record`, made by this process.
  static file::SharedFile HoldWith(const std::string& record) {
    file::SharedFile holder;
    EXPECT_EQ(holder.Open(LockFile().c_str(), file::Access::kExclusiveWriter), ERROR_SUCCESS);
    EXPECT_EQ(holder.Write(record.data(), static_cast<DWORD>(record.size())), ERROR_SUCCESS);
    return holder;
  }
};

TEST_F(TakeoverTest, LaterClientClosesTheHolderAndTakesOver) {
  HoldClient first("HoldA", "Client A", "/opt/a");
  ASSERT_TRUE(first.Said("owner")) << first.Output();
  EXPECT_EQ(ReadFileText(LockFile()), "HoldA\tClient A\t/opt/a\0"s);

  HoldClient second("HoldB", "Client B", "/opt/b");
  ASSERT_TRUE(second.Said("owner")) << second.Output();
  EXPECT_TRUE(first.Said("closed", 1s)) << first.Output();
  EXPECT_EQ(first.Wait(), 0);
  // The first gave the display up before the second could own it.
  EXPECT_LT(first.StampOf("closed"), second.StampOf("owner"));
  EXPECT_EQ(ReadFileText(LockFile()), "HoldB\tClient B\t/opt/b\0"s);
  EXPECT_TRUE(file::IsHeldByWriter(LockFile().c_str()));

  CloseWindowOf("HoldB", "Client B");
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_FALSE(file::IsHeldByWriter(LockFile().c_str()));
  EXPECT_EQ(ReadFileText(LockFile()), "HoldB\tClient B\t/opt/b\0"s);  // the record stays
}

// A file nobody holds is taken at once, even when the window its record
// names exists: nobody is asked to close.
TEST_F(TakeoverTest, StaleLockIsTakenWithoutCloseRequest) {
  static int closeRequests = 0;
  user::WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg == user::WM_CLOSE) {
      ++closeRequests;
      return 0;
    }
    return user::DefWindowProcA(hwnd, msg, wParam, lParam);
  };
  wc.lpszClassName = "StaleOwner";
  ASSERT_NE(user::RegisterClassA(&wc), 0);
  const HWND window = user::CreateWindowExA(0, "StaleOwner", "Old Owner", user::WS_POPUP, 0, 0, 10,
                                            10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  std::ofstream(LockFile(), std::ios::binary) << "StaleOwner\tOld Owner\told\0"s;

  UseTimeDivisor(1);  // the control's own timings
  const auto start = Clock::now();
  HoldClient client("HoldC", "Client C", "/opt/c");
  while (!client.Exited() && client.StampOf("owner") < 0 && Clock::now() - start < 30s) {
    Pump(5ms);  // a close request to our window would be answered (and counted)
  }
  ASSERT_GE(client.StampOf("owner"), 0) << client.Output();
  EXPECT_LT(Clock::now() - start, 8s);  // one 1-second pause, no passes of retries
  Pump(50ms);
  EXPECT_EQ(closeRequests, 0);
  EXPECT_EQ(ReadFileText(LockFile()), "HoldC\tClient C\t/opt/c\0"s);
  CloseWindowOf("HoldC", "Client C");
  EXPECT_EQ(client.Wait(), 0);
  user::DestroyWindow(window);
}

TEST_F(TakeoverTest, HolderWhoseWindowCannotBeFoundKeepsTheDisplay) {
  auto holder = HoldWith("Nobody\tHome\tghost\0"s);
  const auto start = Clock::now();
  HoldClient client("HoldD", "Client D", "/opt/d");
  ASSERT_TRUE(client.Said("refused")) << client.Output();
  // 102 passes of 100 ms / 10 were slept before giving up.
  EXPECT_GE(Clock::now() - start, 1020ms);
  EXPECT_EQ(client.Wait(), 1);
  EXPECT_EQ(ReadFileText(LockFile()), "Nobody\tHome\tghost\0"s);
}

TEST_F(TakeoverTest, RecordNamingNoWindowIsRefusedAtOnce) {
  auto holder = HoldWith("\t\tnameless\0"s);
  UseTimeDivisor(1);  // the retries would take more than ten seconds
  const auto start = Clock::now();
  HoldClient client("HoldE", "Client E", "/opt/e");
  ASSERT_TRUE(client.Said("refused")) << client.Output();
  EXPECT_LT(Clock::now() - start, 8s);
  EXPECT_EQ(client.Wait(), 1);
}

// Four clients start at once, round after round; the survivors of each round
// race the next. Ownership never overlaps, every Lock ends, and the client
// that owned last keeps the display and is named in the file.
TEST_F(TakeoverTest, FourClientsRacingManyTimes) {
  constexpr int kRounds = 10;
  constexpr int kRacers = 4;
  std::vector<std::unique_ptr<HoldClient>> clients;
  for (int round = 0; round < kRounds; ++round) {
    for (int i = 0; i < kRacers; ++i) {
      clients.push_back(std::make_unique<HoldClient>(
          "Racer", "Racer " + std::to_string(round) + "." + std::to_string(i), "racer"));
    }
    // Settled: one client owns the display, every other one has ended.
    HoldClient* owner = nullptr;
    const auto end = Clock::now() + 60s;
    while (Clock::now() < end) {
      owner = nullptr;
      int running = 0;
      for (auto& client : clients) {
        if (!client->Exited()) {
          ++running;
          if (client->StampOf("owner") >= 0 && client->StampOf("closed") < 0) {
            owner = client.get();
          }
        }
      }
      if (running == 1 && owner != nullptr) {
        break;
      }
      std::this_thread::sleep_for(5ms);
    }
    ASSERT_NE(owner, nullptr) << "round " << round << " did not settle";
    long long latest = -1;
    for (auto& client : clients) {
      latest = std::max(latest, client->StampOf("owner"));
    }
    EXPECT_EQ(owner->StampOf("owner"), latest) << "round " << round;
    EXPECT_EQ(ReadFileText(LockFile()), "Racer\t" + owner->Caption() + "\tracer\0"s)
        << "round " << round;
  }
  const HoldClient* last = nullptr;
  for (auto& client : clients) {
    if (!client->Exited()) {
      last = client.get();
    }
  }
  ASSERT_NE(last, nullptr);
  CloseWindowOf("Racer", last->Caption());

  struct Span {
    long long from, to;
    std::string who;
  };
  std::vector<Span> spans;
  int owners = 0;
  for (auto& client : clients) {
    EXPECT_NE(client->Wait(), -1) << client->Caption() << " did not end:\n" << client->Output();
    const long long owned = client->StampOf("owner");
    const long long refused = client->StampOf("refused");
    EXPECT_TRUE(owned >= 0 || refused >= 0) << client->Caption() << ":\n" << client->Output();
    if (owned >= 0) {
      ++owners;
      const long long closed = client->StampOf("closed");
      EXPECT_GE(closed, owned) << client->Caption();
      spans.push_back({owned, closed, client->Caption()});
    }
  }
  EXPECT_GE(owners, kRounds);
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.from < b.from; });
  for (std::size_t i = 1; i < spans.size(); ++i) {
    EXPECT_LT(spans[i - 1].to, spans[i].from)
        << spans[i - 1].who << " still owned the display when " << spans[i].who << " did";
  }
}

// The command-line side: the record as `status` shows it, and `key`.
TEST_F(TakeoverTest, StatusAndKeyCommands) {
  const std::string ctl = (testing_env::BinDir() / "varnex-ctl").string();
  auto status = testing_env::RunProgram({ctl, "status"});
  EXPECT_EQ(status.status, 0);
  EXPECT_NE(status.output.find("held\tno"), std::string::npos) << status.output;

  HoldClient client("HoldF", "Client F", "/opt/f");
  ASSERT_TRUE(client.Said("owner")) << client.Output();
  status = testing_env::RunProgram({ctl, "status"});
  EXPECT_NE(status.output.find("held\tyes"), std::string::npos) << status.output;
  EXPECT_NE(status.output.find("class\tHoldF\ncaption\tClient F\nprogram\t/opt/f\n"),
            std::string::npos)
      << status.output;
  CloseWindowOf("HoldF", "Client F");
  EXPECT_EQ(client.Wait(), 0);

  const auto config = testing_env::SettingsDir();
  const auto bin = testing_env::MakeDir("bin");
  arbiter_test::InstallProbe(bin / "player");
  std::ofstream(config / "VarnexRemote.ini") << "[Keys]\n12=Play\n";
  std::ofstream(config / "Varnex.ini") << "[Global]\nPlay=" << (bin / "player").string() << "\n";
  arbiter_test::ForgetLaunches();
  const auto key = testing_env::RunProgram({ctl, "key", "12"});
  EXPECT_EQ(key.status, 0);
  EXPECT_EQ(key.output, "Play\n");
  const auto launches = arbiter_test::AwaitLaunches(1);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].program, (bin / "player").string());
  EXPECT_EQ(testing_env::RunProgram({ctl, "key", "40000"}).status, 2);
}

}  // namespace
