#include "platform/hid/SimulatedBackend.h"

#include <algorithm>
#include <atomic>

#include "platform/hid/internal/InputQueue.h"

namespace hid {

// The log is shared by the backend and every handle through shared_ptr. Its mutex guards all three
// fields, and recording starts on.
struct SimLog {
  std::mutex mutex;
  std::vector<SimulatedBackend::Report> reports;
  SimulatedBackend::ReportSink sink;
  bool recording = true;
};

// input is bound to *queue in the initializer list; queue is declared first, so it is set before
// the reference is taken. openHandles is atomic because handles are made and destroyed on any
// thread.
struct SimulatedBackend::SimDevice {
  explicit SimDevice(std::unique_ptr<InputQueue> made) : queue(std::move(made)), input(*queue) {}

  std::string path;
  DeviceInfo info;
  std::unique_ptr<InputQueue> queue;
  InputQueue& input;
  std::mutex mutex;
  bool writesFail = false;
  std::atomic<int> openHandles{0};
};

namespace {

class SimHandle : public DeviceHandle {
 public:
  // Each handle adds one to the device's count while it lives, which OpenHandles reads.
  SimHandle(std::shared_ptr<SimulatedBackend::SimDevice> device, std::shared_ptr<SimLog> log)
      : m_device(std::move(device)), m_log(std::move(log)) {
    ++m_device->openHandles;
  }
  ~SimHandle() override { --m_device->openHandles; }

  bool Write(std::span<const BYTE> report, DWORD& written) override {
    written = 0;
    {
      std::lock_guard lock(m_device->mutex);
      // The device mutex pairs with SetWritesFail. After RemoveDevice closes the queue, writes
      // fail here.
      if (m_device->input.Closed() || m_device->writesFail) {
        return false;
      }
    }
    // The log lock is held while the sink runs, so that reports written from
    // two threads reach the sink in the order they are logged.
    std::lock_guard lock(m_log->mutex);
    if (m_log->recording) {
      m_log->reports.push_back({m_device->path, {report.begin(), report.end()}});
    }
    if (m_log->sink) {
      m_log->sink(m_device->path, report);
    }
    written = static_cast<DWORD>(report.size());
    return true;
  }

  ReadResult Read(std::span<BYTE> buffer, int stopFd, std::chrono::milliseconds period) override {
    return m_device->input.Pop(buffer, stopFd, period);
  }

  bool Connected() const override { return !m_device->input.Closed(); }

 private:
  std::shared_ptr<SimulatedBackend::SimDevice> m_device;
  std::shared_ptr<SimLog> m_log;
};

}  // namespace

SimulatedBackend::SimulatedBackend() : m_log(std::make_shared<SimLog>()) {}

SimulatedBackend::~SimulatedBackend() = default;

// The queue is made before the lock is taken. Ids only grow: after adding sim:1 and sim:2, then
// removing sim:1, the next device is sim:3. Raise runs after m_mutex is released, so a callback
// may call Present or Open without deadlock.
std::string SimulatedBackend::AddDevice(WORD vendorId, WORD productId, WORD inputReportByteLength) {
  auto queue = InputQueue::Create();
  if (!queue) {
    return {};
  }
  std::string path;
  {
    std::lock_guard lock(m_mutex);
    path = "sim:" + std::to_string(m_nextId++);
    auto device = std::make_shared<SimDevice>(std::move(*queue));
    device->path = path;
    device->info = {vendorId, productId, inputReportByteLength};
    m_devices.emplace(path, std::move(device));
    m_order.push_back(path);
  }
  Raise(false);
  return path;
}

// Closing the queue is what a still-open handle sees: its Connected reads the queue's Closed
// state, and its writes fail. m_devices and m_order change together under the lock, so the find in
// m_order locates the path.
bool SimulatedBackend::RemoveDevice(const std::string& path) {
  {
    std::lock_guard lock(m_mutex);
    auto found = m_devices.find(path);
    if (found == m_devices.end()) {
      return false;
    }
    found->second->input.Close();
    m_devices.erase(found);
    m_order.erase(std::find(m_order.begin(), m_order.end(), path));
  }
  Raise(false);
  return true;
}

void SimulatedBackend::RaiseDeviceChange() {
  Raise(true);
}

// The callback runs on the thread that added, removed or raised, with m_mutex already released.
void SimulatedBackend::Raise(bool forced) {
  // Held during the call, so that StopWatching waits for a call under way.
  std::lock_guard lock(m_callbackMutex);
  if (m_onChange) {
    m_onChange(forced);
  }
}

bool SimulatedBackend::DeliverInput(const std::string& path, std::vector<BYTE> report) {
  std::lock_guard lock(m_mutex);
  auto found = m_devices.find(path);
  if (found == m_devices.end()) {
    return false;
  }
  found->second->input.Push(std::move(report));
  return true;
}

// The device's shared_ptr is copied and the lock released before waiting. Other calls are then not
// blocked during the timeout, and the device stays alive even if removed meanwhile.
bool SimulatedBackend::WaitInputHandled(const std::string& path,
                                        std::chrono::milliseconds timeout) {
  std::shared_ptr<SimDevice> device;
  {
    std::lock_guard lock(m_mutex);
    auto found = m_devices.find(path);
    if (found == m_devices.end()) {
      return false;
    }
    device = found->second;
  }
  return device->input.WaitDrained(timeout);
}

std::vector<std::string> SimulatedBackend::Present() const {
  std::lock_guard lock(m_mutex);
  return m_order;
}

DeviceInfo SimulatedBackend::Info(const std::string& path) const {
  std::lock_guard lock(m_mutex);
  auto found = m_devices.find(path);
  return found == m_devices.end() ? DeviceInfo{} : found->second->info;
}

int SimulatedBackend::OpenHandles(const std::string& path) const {
  std::lock_guard lock(m_mutex);
  auto found = m_devices.find(path);
  return found == m_devices.end() ? 0 : found->second->openHandles.load();
}

void SimulatedBackend::SetWritesFail(const std::string& path, bool fail) {
  // The order of locks here is m_mutex, then the device mutex; Write takes only the device mutex.
  std::lock_guard lock(m_mutex);
  if (auto found = m_devices.find(path); found != m_devices.end()) {
    std::lock_guard deviceLock(found->second->mutex);
    found->second->writesFail = fail;
  }
}

// The copy is taken under the log lock, so it never catches a half-done push from Write.
std::vector<SimulatedBackend::Report> SimulatedBackend::Reports() const {
  std::lock_guard lock(m_log->mutex);
  return m_log->reports;
}

void SimulatedBackend::ClearReports() {
  std::lock_guard lock(m_log->mutex);
  m_log->reports.clear();
}

void SimulatedBackend::SetReportSink(ReportSink sink) {
  std::lock_guard lock(m_log->mutex);
  m_log->sink = std::move(sink);
}

void SimulatedBackend::SetRecording(bool on) {
  std::lock_guard lock(m_log->mutex);
  m_log->recording = on;
}

std::vector<std::string> SimulatedBackend::PresentPaths() {
  return Present();
}

// Every call makes a new handle sharing the device and the log; this backend never answers Busy.
OpenResult SimulatedBackend::Open(const std::string& path) {
  std::lock_guard lock(m_mutex);
  auto found = m_devices.find(path);
  if (found == m_devices.end()) {
    return {};
  }
  return {OpenStatus::Opened, found->second->info,
          std::make_unique<SimHandle>(found->second, m_log)};
}

// No thread is started: changes are raised synchronously by AddDevice, RemoveDevice and
// RaiseDeviceChange.
Status SimulatedBackend::StartWatching(ChangeCallback onChange) {
  std::lock_guard lock(m_callbackMutex);
  m_onChange = std::move(onChange);
  return Success();
}

void SimulatedBackend::StopWatching() {
  // Taking m_callbackMutex waits for any Raise under way, so the callback is not running once this
  // returns.
  std::lock_guard lock(m_callbackMutex);
  m_onChange = nullptr;
}

}  // namespace hid
