/*
 * Lists and opens the kernel driver's iowarrior nodes in one folder. KernelNodes::List keeps only
 * names of the form "iowarrior" plus a number and sorts them numerically. Open opens a node
 * non-blocking, queries its info with an ioctl and hands the descriptor to an IowarriorHandle,
 * which then owns and closes it. In the handle, Write, Read and Connected share one latched m_gone
 * flag: once any of them sees the device gone, the others report it too.
 */
#include "platform/hid/internal/IowarriorNodes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/hid/internal/IowarriorInfo.h"

namespace hid {

namespace {

// One open node. The driver's write on the special-mode interface is a
// synchronous control transfer; reads return one queued input report.
class IowarriorHandle : public DeviceHandle {
 public:
  explicit IowarriorHandle(int fd) : m_fd(fd) {}
  ~IowarriorHandle() override { close(m_fd); }

  // EINTR retries the write. A short write returns false with written holding the bytes sent, and
  // ENODEV latches m_gone so later reads report Gone.
  bool Write(std::span<const BYTE> report, DWORD& written) override {
    written = 0;
    ssize_t count;
    do {
      count = write(m_fd, report.data(), report.size());
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
      if (errno == ENODEV) {
        m_gone.store(true);
      }
      return false;
    }
    written = static_cast<DWORD>(count);
    return static_cast<std::size_t>(count) == report.size();
  }

  ReadResult Read(std::span<BYTE> buffer, int stopFd, std::chrono::milliseconds period) override {
    if (m_gone.load()) {
      return {ReadStatus::Gone, 0};
    }
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    // Both a timeout (0) and a poll error (negative) come back as Timeout.
    const int ready = poll(fds, 2, static_cast<int>(period.count()));
    if (ready <= 0) {
      return {ReadStatus::Timeout, 0};
    }
    // The stop descriptor is checked before the node, so a stop request wins even when data is
    // also waiting.
    if ((fds[1].revents & POLLIN) != 0) {
      return {ReadStatus::Stopped, 0};
    }
    // Don't trust a readable flag alone: after unplugging the driver reports
    // POLLERR|POLLHUP and every read fails with ENODEV.
    if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 && (fds[0].revents & POLLIN) == 0) {
      m_gone.store(true);
      return {ReadStatus::Gone, 0};
    }
    // The node is non-blocking, so EAGAIN returns Timeout. A zero count or any other error latches
    // m_gone.
    const ssize_t count = read(m_fd, buffer.data(), buffer.size());
    if (count > 0) {
      return {ReadStatus::Data, static_cast<std::size_t>(count)};
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
      return {ReadStatus::Timeout, 0};
    }
    m_gone.store(true);
    return {ReadStatus::Gone, 0};
  }

  // m_gone is mutable and atomic, so this const check can latch it from any thread.
  bool Connected() const override {
    if (m_gone.load()) {
      return false;
    }
    // A node number can be given to a re-plugged chip before we look again;
    // our descriptor still belongs to the old one and answers ENODEV.
    IowarriorInfo info{};
    if (ioctl(m_fd, kIowGetInfo, &info) < 0 && errno == ENODEV) {
      m_gone.store(true);
      return false;
    }
    return true;
  }

 private:
  const int m_fd;
  mutable std::atomic<bool> m_gone{false};
};

class KernelNodes : public IowarriorNodes {
 public:
  explicit KernelNodes(std::filesystem::path folder) : m_folder(std::move(folder)) {}

  // Passing ec makes a missing folder give an empty list instead of throwing. Names iowarrior10,
  // iowarrior2, iowarriorX, iowarrior2a and iowarrior yield iowarrior2 then iowarrior10. The pair
  // sort compares numbers, not text; from_chars rejects X; the end check rejects 2a; the size
  // check rejects the bare prefix.
  std::vector<std::string> List() override {
    std::vector<std::pair<int, std::string>> numbered;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, ec)) {
      const std::string name = entry.path().filename().string();
      constexpr std::string_view kPrefix = "iowarrior";
      if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0) {
        continue;
      }
      int number = 0;
      const char* first = name.data() + kPrefix.size();
      const char* last = name.data() + name.size();
      if (auto [end, err] = std::from_chars(first, last, number);
          err != std::errc() || end != last) {
        continue;
      }
      numbered.emplace_back(number, entry.path().string());
    }
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::string> paths;
    paths.reserve(numbered.size());
    for (auto& [number, path] : numbered) {
      paths.push_back(std::move(path));
    }
    return paths;
  }

  Opened Open(const std::string& path) override {
    // O_NONBLOCK is what lets Read see EAGAIN instead of blocking after a readable poll.
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      return {errno, {}, nullptr};
    }
    IowarriorInfo info{};
    // The descriptor is closed here, and errno is saved before close can overwrite it.
    if (ioctl(fd, kIowGetInfo, &info) < 0) {
      const int error = errno;
      close(fd);
      return {error, {}, nullptr};
    }
    return {0, DecodeIowarriorInfo(info), std::make_unique<IowarriorHandle>(fd)};
  }

 private:
  std::filesystem::path m_folder;
};

}  // namespace

std::unique_ptr<IowarriorNodes> KernelIowarriorNodes(std::filesystem::path folder) {
  return std::make_unique<KernelNodes>(std::move(folder));
}

}  // namespace hid
