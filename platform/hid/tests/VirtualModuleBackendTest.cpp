// The virtual module's backend: its socket file coming and going is reported
// to the controller, also when it came before the watch began.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/hid/VirtualModuleBackend.h"
#include "testing/TestEnv.h"

namespace {

using namespace std::chrono_literals;

// A listening socket file standing in for the module's.
class SocketFile {
 public:
  explicit SocketFile(const std::filesystem::path& path)
      : m_path(path), m_fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }
  ~SocketFile() {
    close(m_fd);
    std::filesystem::remove(m_path);
  }
  SocketFile(const SocketFile&) = delete;
  SocketFile& operator=(const SocketFile&) = delete;

 private:
  std::filesystem::path m_path;
  int m_fd;
};

class Reports {
 public:
  hid::Backend::ChangeCallback Callback() {
    return [this](bool) {
      std::lock_guard lock(m_mutex);
      ++m_count;
      m_changed.notify_all();
    };
  }
  bool WaitFor(int count) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, 10s, [&] { return m_count >= count; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_count = 0;
};

TEST(VirtualModuleBackendTest, SocketMadeBeforeTheWatchBeganIsReported) {
  const std::filesystem::path path = testing_env::MakeDir("lcd") / "lcd.sock";
  hid::VirtualModuleBackend backend(path);
  // The owner's first listing finds nothing; the module comes up before
  // the watch is in place.
  EXPECT_TRUE(backend.PresentPaths().empty());
  Reports reports;
  {
    auto module = std::make_unique<SocketFile>(path);
    backend.StartWatching(reports.Callback());
    EXPECT_TRUE(reports.WaitFor(1));
    EXPECT_EQ(backend.PresentPaths(), std::vector<std::string>{path.string()});
  }
  // Gone again: reported through the watch.
  EXPECT_TRUE(reports.WaitFor(2));
  EXPECT_TRUE(backend.PresentPaths().empty());
  backend.StopWatching();
}

}  // namespace
