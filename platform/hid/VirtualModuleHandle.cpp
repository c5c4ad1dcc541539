/*
 * Connects to the virtual module's Unix seqpacket socket and reads its greeting for the device's
 * ids and input length. A receiver thread then sorts incoming messages: acknowledgements are
 * counted under m_mutex and wake writers, and input reports go to the input queue. Write sends one
 * output message and waits for the next acknowledgement's status. The destructor shuts the socket
 * down to end the receiver, joins it and closes the descriptor.
 */
#include "platform/hid/internal/VirtualModuleHandle.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/hid/VirtualModuleProtocol.h"

namespace hid {
namespace {

// Low byte first: bytes {0x34, 0x12} give 0x1234.
WORD LittleEndian16(const BYTE* bytes) {
  return static_cast<WORD>(bytes[0] | (bytes[1] << 8));
}

// The largest message the module sends: an input report of any announced
// length with its type byte.
constexpr std::size_t kMaxMessage = 1 + 0xFFFF;

}  // namespace

OpenResult VirtualModuleHandle::Connect(const std::filesystem::path& socketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socketPath.string();
  // The path needs room for its terminator, so a length equal to sun_path's size is refused.
  if (path.size() >= sizeof address.sun_path) {
    return {};
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // SOCK_SEQPACKET keeps message boundaries, so each recv returns one whole message.
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return {};
  }
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
    close(fd);
    return {};
  }
  // The greeting (or the busy answer) comes right after the module accepts
  // the connection.
  pollfd wait{fd, POLLIN, 0};
  // The buffer is one byte longer than a greeting. A longer message then yields kHelloLength + 1
  // bytes and fails the length check instead of passing truncated.
  BYTE hello[virtual_module::kHelloLength + 1] = {};
  ssize_t count = -1;
  // On a poll timeout or error, count stays -1 and the connection is refused below.
  if (poll(&wait, 1, static_cast<int>(kAnswerTimeout.count())) > 0) {
    count = recv(fd, hello, sizeof hello, 0);
  }
  if (count == 1 && hello[0] == static_cast<BYTE>(virtual_module::kBusy)) {
    close(fd);
    return {OpenStatus::Busy, {}, nullptr};
  }
  if (count != static_cast<ssize_t>(virtual_module::kHelloLength) ||
      hello[0] != static_cast<BYTE>(virtual_module::kHello)) {
    close(fd);
    return {};
  }
  // After the type byte, the greeting holds three 16-bit little-endian fields at offsets 1, 3 and
  // 5: vendor, product and input report length.
  const DeviceInfo info{LittleEndian16(hello + 1), LittleEndian16(hello + 3),
                        LittleEndian16(hello + 5)};
  auto queue = InputQueue::Create();
  if (!queue) {
    close(fd);
    return {};
  }
  std::unique_ptr<VirtualModuleHandle> handle(
      new VirtualModuleHandle(fd, info.inputReportByteLength, std::move(*queue)));
  try {
    // The thread holds a raw pointer; this is sound because the destructor joins it before the
    // handle is freed. If the thread cannot start, the handle's destructor still closes fd.
    handle->m_receiver = std::thread([raw = handle.get()] { raw->ReceiveLoop(); });
  } catch (const std::system_error&) {
    return {};
  }
  return {OpenStatus::Opened, info, std::move(handle)};
}

VirtualModuleHandle::VirtualModuleHandle(int fd, WORD inputLength,
                                         std::unique_ptr<InputQueue> queue)
    : m_fd(fd), m_inputLength(inputLength), m_queue(std::move(queue)), m_input(*m_queue) {}

VirtualModuleHandle::~VirtualModuleHandle() {
  // Ends the receiver's blocking recv.
  shutdown(m_fd, SHUT_RDWR);
  if (m_receiver.joinable()) m_receiver.join();
  close(m_fd);
}

void VirtualModuleHandle::ReceiveLoop() {
  // One buffer is sized for the largest message once and reused for every recv.
  std::vector<BYTE> message(kMaxMessage);
  for (;;) {
    const ssize_t count = recv(m_fd, message.data(), message.size(), 0);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      break;  // the module went away, was unplugged, or we are closing
    }
    const BYTE type = message[0];
    // An acknowledgement must be exactly two bytes, type and status. An input report must be
    // exactly 1 + m_inputLength bytes: with an input length of 8, only 9-byte messages are queued.
    if (type == static_cast<BYTE>(virtual_module::kAck) && count == 2) {
      std::lock_guard lock(m_mutex);
      ++m_answers;
      m_lastStatus = message[1];
      m_answered.notify_all();
    } else if (type == static_cast<BYTE>(virtual_module::kInput) && count == 1 + m_inputLength) {
      m_input.Push({message.begin() + 1, message.begin() + count});
    }
    // Any other message is ignored, as the protocol says.
  }
  {
    // m_closed is set under the lock and writers are woken, so a Write waiting for an answer fails
    // at once. Closing the queue makes Connected return false.
    std::lock_guard lock(m_mutex);
    m_closed = true;
  }
  m_answered.notify_all();
  m_input.Close();
}

// Only reports of exactly kOutputReportLength bytes are sent. m_writeMutex lets one write at a
// time wait, so the count it expects is its own answer: with m_answers at 4, it waits for 5.
// MSG_NOSIGNAL turns a vanished peer into a send error instead of SIGPIPE.
bool VirtualModuleHandle::Write(std::span<const BYTE> report, DWORD& written) {
  written = 0;
  if (report.size() != virtual_module::kOutputReportLength) {
    return false;
  }
  std::lock_guard writeLock(m_writeMutex);
  std::uint64_t expected;
  {
    std::lock_guard lock(m_mutex);
    if (m_closed) {
      return false;
    }
    expected = m_answers + 1;
  }
  BYTE message[1 + virtual_module::kOutputReportLength];
  message[0] = static_cast<BYTE>(virtual_module::kOutput);
  std::memcpy(message + 1, report.data(), report.size());
  if (send(m_fd, message, sizeof message, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof message)) {
    return false;
  }
  std::unique_lock lock(m_mutex);
  const bool answered =
      m_answered.wait_for(lock, kAnswerTimeout, [&] { return m_closed || m_answers >= expected; });
  // A wakeup through m_closed leaves m_answers below expected. A nonzero status from the module
  // also counts as a failed write.
  if (!answered || m_answers < expected || m_lastStatus != 0) {
    return false;
  }
  written = static_cast<DWORD>(report.size());
  return true;
}

ReadResult VirtualModuleHandle::Read(std::span<BYTE> buffer, int stopFd,
                                     std::chrono::milliseconds period) {
  return m_input.Pop(buffer, stopFd, period);
}

bool VirtualModuleHandle::Connected() const {
  return !m_input.Closed();
}

}  // namespace hid
