/*
 * Implements a device's handle, writes and reading thread. The handle is a shared_ptr guarded by
 * m_handleMutex. Writers and the reading thread copy it under the lock and use the copy unlocked,
 * so CloseHandles only drops the device's own reference. WriteFile and Reopen open the path again
 * through the same backend when the handle was closed.
 */
#include "platform/hid/Device.h"

#include <poll.h>

#include <algorithm>
#include <vector>

namespace hid {

Device::Device(Backend& backend, std::string path, DeviceInfo info,
               std::unique_ptr<DeviceHandle> handle)
    : m_backend(backend), m_path(std::move(path)), m_info(info), m_handle(std::move(handle)) {}

Device::~Device() {
  // Joins the reading thread before the members it uses are destroyed.
  StopReading();
}

bool Device::WriteFile(const void* buffer, DWORD length, DWORD* written) {
  DWORD count = 0;
  if (written != nullptr) {
    *written = 0;
  }
  std::shared_ptr<DeviceHandle> handle;
  {
    std::lock_guard lock(m_handleMutex);
    // Reopens only while plugged in; after MarkUnplugged a write fails without asking the backend.
    if (!m_handle && m_pluggedIn.load()) {
      OpenResult opened = m_backend.Open(m_path);
      if (opened.status == OpenStatus::Opened) {
        m_handle = std::move(opened.handle);
      }
    }
    handle = m_handle;
  }
  if (!handle) {
    return false;
  }
  // The write runs outside the lock, so a slow device does not hold up CloseHandles or the reading
  // thread.
  const bool ok = handle->Write({static_cast<const BYTE*>(buffer), length}, count);
  if (written != nullptr) {
    *written = count;
  }
  return ok;
}

bool Device::HasHandle() const {
  std::lock_guard lock(m_handleMutex);
  return m_handle != nullptr;
}

bool Device::HandleConnected() const {
  std::lock_guard lock(m_handleMutex);
  // No handle counts as connected, so Enumerate marks such a device unplugged only when its path
  // is no longer listed.
  return !m_handle || m_handle->Connected();
}

bool Device::Reopen() {
  std::lock_guard lock(m_handleMutex);
  if (m_handle) {
    return true;
  }
  OpenResult opened = m_backend.Open(m_path);
  if (opened.status != OpenStatus::Opened) {
    return false;
  }
  m_handle = std::move(opened.handle);
  return true;
}

void Device::CloseHandles() {
  // A reading thread may still hold the handle; it is closed when that
  // thread lets go of it.
  std::lock_guard lock(m_handleMutex);
  m_handle.reset();
}

void Device::MarkUnplugged() {
  m_pluggedIn.store(false);
  CloseHandles();
}

Status Device::StartReading(DataSource source, std::function<void()> onGone) {
  return m_reader.Start([this, source = std::move(source), onGone = std::move(onGone)](
                            int stopFd) { ReadLoop(source, onGone, stopFd); },
                        "a HID reading thread");
}

void Device::StopReading() {
  m_reader.Stop();
}

void Device::ReadLoop(const DataSource& source, const std::function<void()>& onGone, int stopFd) {
  // The handler reads the report id and two data bytes whatever the count,
  // so the buffer never holds fewer than 8 bytes.
  const std::size_t length = m_info.inputReportByteLength;
  // For example, a report length of 3 gives an 8-byte buffer, while each Read is still offered
  // only the first 3 bytes.
  std::vector<BYTE> buffer(std::max<std::size_t>(length, 8));
  std::shared_ptr<DeviceHandle> handle;
  {
    std::lock_guard lock(m_handleMutex);
    handle = m_handle;
  }
  // A zero report length means no input report can be read, so the loop only waits for the stop
  // request.
  bool gone = handle == nullptr || length == 0;
  for (;;) {
    if (gone) {
      // Nothing more can arrive; wait only for the stop request.
      pollfd stop{stopFd, POLLIN, 0};
      if (poll(&stop, 1, static_cast<int>(kDevThreadSleepTime.count())) > 0) {
        return;
      }
      continue;
    }
    // Zeroing keeps the bytes past the received count at zero, as the data handler is promised.
    std::fill(buffer.begin(), buffer.end(), 0);
    const ReadResult result = handle->Read({buffer.data(), length}, stopFd, kDevThreadSleepTime);
    switch (result.status) {
      case ReadStatus::Stopped:
        return;
      case ReadStatus::Gone:
        gone = true;
        handle.reset();
        // A module that ends without unplugging leaves no other trace.
        if (onGone) {
          onGone();
        }
        break;
      case ReadStatus::Timeout:
        break;
      case ReadStatus::Data:
        if (result.count > 0) {
          // The handler is fetched for every report, so one installed later takes effect. With a
          // count of 5, ReportID is buffer[0] and Size is 4.
          if (DeviceDataEvent handler = source()) {
            handler(*this, buffer[0], buffer.data() + 1, static_cast<WORD>(result.count - 1));
          }
        }
        break;
    }
  }
}

}  // namespace hid
