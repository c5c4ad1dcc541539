/*
 * Wraps another backend so that paths it answers busy are remembered and retried by a background
 * thread every kBusyRetryPeriod. Open first hands out a handle the retrier already obtained;
 * otherwise it asks the inner backend and records or forgets the path as busy. PresentPaths prunes
 * both records to what the inner backend still lists. StopWatching joins the retrier before it
 * clears the callback and the kept handles.
 */
#include "platform/hid/BusyRetryBackend.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace hid {

BusyRetryBackend::BusyRetryBackend(std::shared_ptr<Backend> inner) : m_inner(std::move(inner)) {}

BusyRetryBackend::~BusyRetryBackend() {
  // This class's own stop: a derived one is gone already.
  BusyRetryBackend::StopWatching();
}

std::vector<std::string> BusyRetryBackend::PresentPaths() {
  std::vector<std::string> paths = m_inner->PresentPaths();
  auto listed = [&paths](const std::string& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
  };
  // The inner backend was asked before m_mutex is taken, as in Open and RetryBusyDevices, so a
  // slow inner call never blocks the other members.
  std::lock_guard lock(m_mutex);
  // Devices that went away are no longer waited for.
  std::erase_if(m_busy, [&](const std::string& path) { return !listed(path); });
  std::erase_if(m_freed, [&](const auto& entry) { return !listed(entry.first); });
  return paths;
}

OpenResult BusyRetryBackend::Open(const std::string& path) {
  {
    std::lock_guard lock(m_mutex);
    // A handle the retrier opened meanwhile is handed over once and forgotten, so a second Open of
    // the same path goes to the inner backend again.
    if (auto freed = m_freed.find(path); freed != m_freed.end()) {
      OpenResult opened = std::move(freed->second);
      m_freed.erase(freed);
      return opened;
    }
  }
  OpenResult opened = m_inner->Open(path);
  std::lock_guard lock(m_mutex);
  if (opened.status == OpenStatus::Busy) {
    // insert returns false for a path that is already busy, so the retrier is woken only when a
    // new path joins the set.
    if (m_busy.insert(path).second) {
      m_wake.notify_all();  // the retrier may be waiting without a period
    }
  } else {
    m_busy.erase(path);
  }
  return opened;
}

bool BusyRetryBackend::RetryBusyDevices() {
  std::set<std::string> busy;
  {
    std::lock_guard lock(m_mutex);
    // Works on a copy so that each inner Open runs unlocked; paths that turn busy meanwhile wait
    // for the next round.
    busy = m_busy;
  }
  bool freed = false;
  for (const std::string& path : busy) {
    OpenResult opened = m_inner->Open(path);
    if (opened.status == OpenStatus::Busy) {
      continue;
    }
    std::lock_guard lock(m_mutex);
    // A Failed result also drops the path from the busy set, so it is not retried; only an Opened
    // one is kept.
    if (m_busy.erase(path) == 0) {
      continue;  // listed no more meanwhile
    }
    if (opened.status == OpenStatus::Opened) {
      m_freed[path] = std::move(opened);
      freed = true;
    }
  }
  return freed;
}

bool BusyRetryBackend::HasBusyDevices() const {
  std::lock_guard lock(m_mutex);
  return !m_busy.empty();
}

Status BusyRetryBackend::StartWatching(ChangeCallback onChange) {
  StopWatching();
  m_onChange = std::move(onChange);
  if (Status watching = m_inner->StartWatching(m_onChange); !watching) {
    return watching;
  }
  {
    std::lock_guard lock(m_mutex);
    m_stopping = false;
  }
  try {
    m_retrier = std::thread([this] { RetryLoop(); });
  } catch (const std::system_error& e) {
    return Status::Failure(std::string("cannot start the retry of busy devices: ") + e.what());
  }
  return Success();
}

void BusyRetryBackend::StopWatching() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  if (m_retrier.joinable()) {
    m_retrier.join();
  }
  m_inner->StopWatching();
  m_onChange = nullptr;
  // Handles kept for a controller that is going away would hold the devices.
  std::lock_guard lock(m_mutex);
  m_freed.clear();
}

void BusyRetryBackend::RetryLoop() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    // Without busy devices there is nothing to do until one turns busy.
    m_wake.wait(lock, [this] { return m_stopping || !m_busy.empty(); });
    // Once a busy device exists, the full period is waited unless stopping; wait_for returns true
    // only for a stop request, which cuts the wait short.
    if (m_wake.wait_for(lock, kBusyRetryPeriod, [this] { return m_stopping; })) {
      return;
    }
    lock.unlock();
    if (RetryBusyDevices()) {
      // Called unlocked and not forced: the controller's enumeration then gets the kept handle
      // through Open and counts a new device.
      m_onChange(false);
    }
    lock.lock();
  }
}

}  // namespace hid
