#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "arbiter/internal/DisplayLock.h"
#include "platform/file/SharedFile.h"
#include "testing/FileText.h"
#include "testing/TestEnv.h"

namespace {

using testing_env::ReadFileText;

using arbiter::DisplayLock;
using namespace std::string_literals;

void Spit(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

HWND FakeWindow(std::uintptr_t n) {
  return reinterpret_cast<HWND>(n);  // NOLINT(performance-no-int-to-ptr): a stand-in handle
}

// Records what Lock does to the outside world. Windows are looked up in a
// small table; the `onClose` hook plays the holder's reaction.
struct World {
  std::vector<std::pair<std::string, std::string>> lookups;  // "(null)" for a null argument
  std::vector<HWND> closed;
  std::vector<DWORD> sleeps;
  std::vector<std::pair<std::pair<std::string, std::string>, HWND>> windows;
  std::function<void(HWND)> onClose;

  DisplayLock::Seams Seams() {
    return {
        [this](const char* cls, const char* cap) {
          lookups.emplace_back(cls ? cls : "(null)", cap ? cap : "(null)");
          for (const auto& [identity, window] : windows) {
            if ((!cls || identity.first == cls) && (!cap || identity.second == cap)) {
              return window;
            }
          }
          return HWND{};
        },
        [this](HWND window) {
          closed.push_back(window);
          if (onClose) {
            onClose(window);
          }
        },
        [this](DWORD ms) { sleeps.push_back(ms); },
    };
  }
  int Passes() const {
    int n = 0;
    for (DWORD ms : sleeps) {
      n += ms == DisplayLock::kPassPause ? 1 : 0;
    }
    return n;
  }
  bool Paused() const { return !sleeps.empty() && sleeps.back() == DisplayLock::kOwnerPause; }
};

class DisplayLockTest : public ::testing::Test {
 protected:
  std::string m_path = (testing_env::MakeDir("settings") / "Varnex.lck").string();
  World m_world;

  // Another application's hold with the given record.
  file::SharedFile HoldWith(const std::string& record) {
    file::SharedFile holder;
    EXPECT_EQ(holder.Open(m_path.c_str(), file::Access::kExclusiveWriter), ERROR_SUCCESS);
    EXPECT_EQ(holder.Write(record.data(), record.size()), ERROR_SUCCESS);
    return holder;
  }
};

TEST_F(DisplayLockTest, FreeFileIsTakenAtOnce) {
  for (const bool stale : {false, true}) {
    SCOPED_TRACE(stale ? "stale file" : "no file yet");
    World world;
    if (stale) {
      Spit(m_path, "Old\tOwner\t" + std::string(500, 'o') + '\0');
      world.windows.push_back({{"Old", "Owner"}, FakeWindow(1)});
    }
    DisplayLock lock(world.Seams());
    const auto outcome = lock.Lock(m_path, "#32770", "Halvent", "/opt/varnex/halvent");
    EXPECT_TRUE(outcome.owner);
    EXPECT_EQ(outcome.error, ERROR_SUCCESS);
    EXPECT_EQ(ReadFileText(m_path), "#32770\tHalvent\t/opt/varnex/halvent\0"s);
    EXPECT_TRUE(world.lookups.empty());
    EXPECT_TRUE(world.closed.empty());
    EXPECT_EQ(world.sleeps, std::vector<DWORD>{1000});
    lock.Unlock();
  }
}

TEST_F(DisplayLockTest, HolderIsAskedEveryPassUntilItLetsGo) {
  auto holder = HoldWith("Winamp v1.x\tSong - Winamp\twinamp\0"s);
  m_world.windows.push_back({{"Other", "Song - Winamp"}, FakeWindow(7)});
  m_world.windows.push_back({{"Winamp v1.x", "Song - Winamp"}, FakeWindow(9)});
  m_world.onClose = [&](HWND) {
    if (m_world.closed.size() == 3) {
      holder.Close();  // the holder gives the display up on its way out
    }
  };
  DisplayLock lock(m_world.Seams());
  const auto outcome = lock.Lock(m_path, "TelvaneClass", "Telvane", "dvbviewer");
  EXPECT_TRUE(outcome.owner);
  EXPECT_EQ(m_world.closed, (std::vector<HWND>{FakeWindow(9), FakeWindow(9), FakeWindow(9)}));
  EXPECT_EQ(m_world.sleeps, (std::vector<DWORD>{100, 100, 100, 1000}));
  EXPECT_EQ(ReadFileText(m_path), "TelvaneClass\tTelvane\tdvbviewer\0"s);
  EXPECT_TRUE(lock.IsHolding());
}

TEST_F(DisplayLockTest, RecordDecidesWhichWindowIsAsked) {
  struct Case {
    const char* name;
    std::string record;
    std::vector<std::pair<std::string, std::string>> lookups;  // one per pass
  } cases[] = {
      {"empty caption matches any caption",
       "Winamp v1.x\t\twinamp.exe\0"s,
       {{"Winamp v1.x", "(null)"}}},
      {"empty class matches any class", "\tQuorbit\tq\0"s, {{"(null)", "Quorbit"}}},
      {"one tab: caption to the end", "Cls\tCap\r\n", {{"Cls", "Cap\r\n"}}},
      {"no tab: nobody is asked", "just text", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto holder = HoldWith(c.record);
    World world;
    DisplayLock lock(world.Seams());
    EXPECT_FALSE(lock.Lock(m_path, "Me", "Mine", "me").owner);
    // Nobody lets go: 102 passes of 100 ms, then refusal without the pause.
    EXPECT_EQ(world.Passes(), 102);
    EXPECT_EQ(world.sleeps.size(), 102u);
    EXPECT_TRUE(world.closed.empty());  // no window matched
    ASSERT_EQ(world.lookups.size(), c.lookups.empty() ? 0u : 102u);
    if (!c.lookups.empty()) {
      EXPECT_EQ(world.lookups.front(), c.lookups.front());
    }
    EXPECT_EQ(ReadFileText(m_path), c.record);  // the holder's record is untouched
    EXPECT_FALSE(lock.IsHolding());
  }
}

TEST_F(DisplayLockTest, ImmediateRefusals) {
  struct Case {
    const char* name;
    std::string path;
    std::string windowClass;
  } cases[] = {
      {"settings folder missing", (testing_env::Root() / "none" / "Varnex.lck").string(), "C"},
      {"lock path is a folder", testing_env::Root().string(), "C"},
      {"tab in an argument", m_path, "C\tD"},
      {"nul in an argument", m_path, "C\0D"s},
      {"record too long", m_path, std::string(9998, 'c')},
  };
  Spit(m_path, "Stale\tHolder\tx\0"s);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    DisplayLock lock(world.Seams());
    EXPECT_FALSE(lock.Lock(c.path, c.windowClass, "", "").owner);
    EXPECT_TRUE(world.sleeps.empty());
    EXPECT_TRUE(world.lookups.empty());
    EXPECT_FALSE(lock.IsHolding());
  }
  EXPECT_EQ(ReadFileText(m_path), "Stale\tHolder\tx\0"s);  // refused arguments leave the file alone

  // A holder whose record names no window at all.
  auto holder = HoldWith("\t\tnameless\0"s);
  DisplayLock lock(m_world.Seams());
  EXPECT_FALSE(lock.Lock(m_path, "C", "T", "e").owner);
  EXPECT_TRUE(m_world.sleeps.empty());
  EXPECT_TRUE(m_world.lookups.empty());
}

TEST_F(DisplayLockTest, LockWhileHoldingAndUnlock) {
  DisplayLock lock(m_world.Seams());
  ASSERT_TRUE(lock.Lock(m_path, "A", "B", "c").owner);
  // A second Lock keeps the hold and the record, and asks nobody to close.
  EXPECT_TRUE(lock.Lock(m_path, "X", "Y", "z").owner);
  EXPECT_EQ(m_world.sleeps.size(), 1u);
  EXPECT_EQ(ReadFileText(m_path), "A\tB\tc\0"s);

  // Another control in this process is refused while the hold lasts (its
  // holder's window cannot be found here).
  World other;
  DisplayLock second(other.Seams());
  EXPECT_FALSE(second.Lock(m_path, "D", "E", "f").owner);
  EXPECT_EQ(other.Passes(), 102);
  EXPECT_EQ(other.lookups.back(), (std::pair<std::string, std::string>{"A", "B"}));
  EXPECT_TRUE(file::IsHeldByWriter(m_path.c_str()));

  lock.Unlock();
  lock.Unlock();  // no effect
  EXPECT_FALSE(lock.IsHolding());
  EXPECT_FALSE(file::IsHeldByWriter(m_path.c_str()));
  EXPECT_EQ(ReadFileText(m_path), "A\tB\tc\0"s);  // the record stays after Unlock
  EXPECT_TRUE(second.Lock(m_path, "D", "E", "f").owner);
  EXPECT_TRUE(other.closed.empty());
}

// Writing the record can fail after the file was taken (here: a file size
// limit). The error reaches the caller, and the file stays held.
TEST_F(DisplayLockTest, FailedRecordWriteIsReportedAndTheFileStaysHeld) {
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = saved;
  tiny.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  DisplayLock lock(m_world.Seams());
  const auto outcome = lock.Lock(m_path, "Class", "Caption", "exe");
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(outcome.owner);
  EXPECT_NE(outcome.error, ERROR_SUCCESS);
  EXPECT_TRUE(lock.IsHolding());
  EXPECT_TRUE(m_world.sleeps.empty());
}

}  // namespace
