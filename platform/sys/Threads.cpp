/*
 * Emulates threads and events with std::thread and condition variables. Each handle is a counter
 * value used as a key in one process-wide table, which maps it to a shared Waitable, and every
 * function looks the handle up there before acting. A thread's Waitable is shared by the table and
 * the running thread. Closing the handle therefore never ends or frees a running thread, and the
 * thread signals the Waitable when its start routine returns or FreeLibraryAndExitThread unwinds
 * it. Priorities are kept as nice values relative to the nice the thread had when it began, five
 * per step.
 */
#include "platform/sys/Threads.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/shell/Library.h"

namespace sys {
namespace {

// Nice values per priority step: HIGHEST (2) asks for the base nice minus 10, and LOWEST (−2) for
// the base plus 10.
constexpr int kNiceStep = 5;

// What a handle names: something that can be signalled, and for a thread
// its kernel id and priority.
struct Waitable {
  // Guards every field below, including tid and priority, which the new thread writes on start and
  // SetThreadPriority writes later.
  std::mutex mutex;
  std::condition_variable changed;
  bool signalled = false;
  // Threads keep the default true, so a finished thread stays signalled for every later wait.
  bool manualReset = true;
  bool isThread = false;
  pid_t tid = 0;
  int baseNice = 0;
  int priority = THREAD_PRIORITY_NORMAL;

  void Signal() {
    {
      std::lock_guard lock(mutex);
      signalled = true;
    }
    changed.notify_all();
  }
};

class HandleTable {
 public:
  static HandleTable& Get() {
    // Never deleted, because detached threads may still use the table after static destructors
    // run.
    static auto* table = new HandleTable;  // outlives threads still running at exit
    return *table;
  }

  HANDLE Add(std::shared_ptr<Waitable> object) {
    std::lock_guard lock(m_mutex);
    // Handles are counter values from 0x1000 upward; they are never reused and never dereferenced.
    const auto handle = reinterpret_cast<HANDLE>(m_next++);  // NOLINT(performance-no-int-to-ptr)
    m_objects[handle] = std::move(object);
    return handle;
  }

  // Returns a copy of the shared pointer, so the object stays usable even if another thread closes
  // the handle at the same moment.
  std::shared_ptr<Waitable> Find(HANDLE handle) {
    std::lock_guard lock(m_mutex);
    const auto it = m_objects.find(handle);
    return it == m_objects.end() ? nullptr : it->second;
  }

  bool Remove(HANDLE handle) {
    std::lock_guard lock(m_mutex);
    return m_objects.erase(handle) != 0;
  }

 private:
  std::mutex m_mutex;
  std::uintptr_t m_next = 0x1000;
  std::unordered_map<HANDLE, std::shared_ptr<Waitable>> m_objects;
};

// Carries FreeLibraryAndExitThread's request out of the thread's functions.
struct ThreadExit {
  HMODULE module;
  DWORD exitCode;
};

// The lowest nice value this process may set: 20 − RLIMIT_NICE, unless
// it may set any.
int NiceFloor() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -20;
  // With rlim_cur 25 the floor is −5. With 0 it is 20, above the highest nice of 19, so no raise
  // is possible.
  return 20 - static_cast<int>(limit.rlim_cur);
}

}  // namespace

HANDLE CreateThread(LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD* threadId) {
  if (start == nullptr) return nullptr;
  auto object = std::make_shared<Waitable>();
  object->isThread = true;
  // Shared: the new thread may still be inside set_value when the creator
  // has its id and returns.
  auto started = std::make_shared<std::promise<pid_t>>();
  auto tid = started->get_future();
  try {
    std::thread([object, start, parameter, started] {
      // getpriority may return −1 as a real nice value. errno is therefore cleared first and read
      // afterwards to tell an error apart, and on an error the base counts as 0.
      errno = 0;
      const int nice = ::getpriority(PRIO_PROCESS, 0);
      {
        std::lock_guard lock(object->mutex);
        object->tid = ::gettid();
        object->baseNice = errno == 0 ? nice : 0;
      }
      // Published after tid is stored, so once CreateThread returns, SetThreadPriority finds the
      // id.
      started->set_value(::gettid());
      HMODULE release = nullptr;
      try {
        start(parameter);
      } catch (const ThreadExit& exit) {
        release = exit.module;
      }
      // The thread has left the library's code: its last use may go now.
      if (release != nullptr) shell::FreeLibrary(release);
      object->Signal();
    }).detach();
  } catch (const std::system_error&) {
    // std::thread throws system_error when no thread can be created, and then no handle is ever
    // added.
    return nullptr;
  }
  const pid_t id = tid.get();
  if (threadId != nullptr) *threadId = static_cast<DWORD>(id);
  return HandleTable::Get().Add(std::move(object));
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
  const auto object = HandleTable::Get().Find(thread);
  if (!object || !object->isThread) return FALSE;
  std::lock_guard lock(object->mutex);
  if (object->signalled) return FALSE;
  // Example: a base nice of 0 and HIGHEST (2) give −10, clamped to the kernel's range of −20 to
  // 19.
  const int wanted = std::clamp(object->baseNice - kNiceStep * priority, -20, 19);
  if (::setpriority(PRIO_PROCESS, static_cast<id_t>(object->tid), wanted) == 0) {
    object->priority = priority;
    return TRUE;
  }
  // Not allowed to go that high: as high as the limit lets, when that is
  // above normal at all.
  const int reachable = std::max(wanted, NiceFloor());
  // Example: base 0 and HIGHEST want −10, but a floor of −5 allows only −5. That is set, and
  // priority records (0+5+4)/5 = 1 step, because any partial raise rounds up. The call still
  // returns FALSE.
  if (priority > 0 && reachable < object->baseNice &&
      ::setpriority(PRIO_PROCESS, static_cast<id_t>(object->tid), reachable) == 0) {
    object->priority = (object->baseNice - reachable + kNiceStep - 1) / kNiceStep;
  }
  return FALSE;
}

int GetThreadPriority(HANDLE thread) {
  const auto object = HandleTable::Get().Find(thread);
  if (!object || !object->isThread) return THREAD_PRIORITY_NORMAL;
  std::lock_guard lock(object->mutex);
  return object->priority;
}

HANDLE CreateEventA(void* attributes, BOOL manualReset, BOOL initialState, LPCSTR name) {
  if (attributes != nullptr || name != nullptr) return nullptr;
  auto object = std::make_shared<Waitable>();
  object->manualReset = manualReset != FALSE;
  object->signalled = initialState != FALSE;
  return HandleTable::Get().Add(std::move(object));
}

BOOL SetEvent(HANDLE event) {
  const auto object = HandleTable::Get().Find(event);
  if (!object || object->isThread) return FALSE;
  object->Signal();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  const auto object = HandleTable::Get().Find(event);
  if (!object || object->isThread) return FALSE;
  std::lock_guard lock(object->mutex);
  object->signalled = false;
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD ms) {
  const auto object = HandleTable::Get().Find(handle);
  if (!object) return WAIT_FAILED;
  std::unique_lock lock(object->mutex);
  const auto ready = [&] { return object->signalled; };
  if (ms == INFINITE) {
    object->changed.wait(lock, ready);
  } else if (!object->changed.wait_for(lock, std::chrono::milliseconds(ms), ready)) {
    return WAIT_TIMEOUT;
  }
  // Cleared under the same lock that saw the flag set, so an auto-reset event releases one waiter
  // per SetEvent.
  if (!object->manualReset) object->signalled = false;
  return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE handle) {
  // Only the table's reference goes. A running thread keeps its own copy of the Waitable, and
  // later calls with the closed handle fail.
  return HandleTable::Get().Remove(handle) ? TRUE : FALSE;
}

void FreeLibraryAndExitThread(HMODULE module, DWORD exitCode) {
  // Thrown rather than ending the thread directly, so destructors on the thread's stack run on the
  // way back to the catch in CreateThread.
  throw ThreadExit{module, exitCode};
}

}  // namespace sys
