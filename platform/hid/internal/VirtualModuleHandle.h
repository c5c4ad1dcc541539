#pragma once
// One connection to the virtual display module: the stand-in for an open
// handle on the USB chip. A write sends one output report and waits for the
// module's answer, as the chip's control transfer does; input reports arrive
// on the same socket and are queued for the reading thread by a receiver
// thread of the connection.

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/hid/Backend.h"
#include "platform/hid/internal/InputQueue.h"

namespace hid {

class VirtualModuleHandle : public DeviceHandle {
 public:
  // How long a write waits for the module's answer, and the connection for
  // the module's greeting, before they count as failed.
  static constexpr std::chrono::milliseconds kAnswerTimeout{2000};

  // Connects to the module's socket and reads its greeting: Opened with the
  // handle and the identity it announces; Busy when the module serves
  // another connection; Failed when there is no module there or it does not
  // greet as expected.
  static OpenResult Connect(const std::filesystem::path& socket);
  ~VirtualModuleHandle() override;

  bool Write(std::span<const BYTE> report, DWORD& written) override;
  ReadResult Read(std::span<BYTE> buffer, int stopFd, std::chrono::milliseconds period) override;
  bool Connected() const override;

 private:
  VirtualModuleHandle(int fd, WORD inputLength, std::unique_ptr<InputQueue> queue);
  void ReceiveLoop();

  const int m_fd;
  const WORD m_inputLength;
  std::unique_ptr<InputQueue> m_queue;
  InputQueue& m_input;

  std::mutex m_writeMutex;  // one report on the wire at a time
  std::mutex m_mutex;
  std::condition_variable m_answered;
  std::uint64_t m_answers = 0;
  BYTE m_lastStatus = 0;
  bool m_closed = false;

  std::thread m_receiver;
};

}  // namespace hid
