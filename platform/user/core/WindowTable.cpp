/*
 * Keeps the process's windows by handle and its registered classes by lower-cased name, and caches
 * the process and thread ids. A handle packs the process id into its upper 32 bits and a serial
 * into the lower ones, the serial starting from a random seed; IsLocalHandle compares
 * HandleProcess of a handle with the cached process id. The methods here take no lock; the callers
 * shown hold Mutex() around them. Visibility and screen rectangles walk up the parent chain of
 * child windows.
 */
#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>

#include "platform/user/core/Window.h"

namespace user::detail {
namespace {

// Zero means not read yet, for both ids.
std::atomic<pid_t> g_processId{0};
thread_local pid_t t_threadId = 0;

// In the child of a fork: a new process whose one thread has a new id.
void ForgetIds() {
  g_processId.store(0, std::memory_order_relaxed);
  t_threadId = 0;
}

}  // namespace

pid_t OwnProcessId() {
  // The first call registers the fork handler once, through the static initialiser, then caches
  // getpid; in a forked child ForgetIds puts the cache back to 0, so the next call reads the new
  // id.
  pid_t pid = g_processId.load(std::memory_order_relaxed);
  if (pid == 0) {
    static const bool forgetOnFork = ::pthread_atfork(nullptr, nullptr, ForgetIds) == 0;
    (void)forgetOnFork;
    pid = ::getpid();
    g_processId.store(pid, std::memory_order_relaxed);
  }
  return pid;
}

pid_t OwnThreadId() {
  // Each thread caches its own id on first use.
  if (t_threadId == 0) {
    OwnProcessId();  // the fork handler in place before a thread id is kept
    t_threadId = ::gettid();
  }
  return t_threadId;
}

WindowTable& WindowTable::Get() {
  // Never destroyed: threads may still ask for windows while the process
  // ends.
  static WindowTable* table = new WindowTable();
  return *table;
}

WindowTable::WindowTable() {
  std::uint32_t seed = 0;
  // A failed or short getrandom falls back to the monotonic clock for the seed.
  if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != sizeof seed) {
    seed = static_cast<std::uint32_t>(MonotonicNs());
  }
  m_nextSerial = seed;
}

HWND WindowTable::NewHandle() {
  for (;;) {
    // Serial 0 is skipped, so the low half is never 0: process 1234 with serial 7 gives (1234 <<
    // 32) | 7. After the counter wraps, serials whose handles are still in the table are passed
    // over.
    const std::uint32_t serial = m_nextSerial++;
    if (serial == 0) {
      continue;
    }
    const auto value = (static_cast<std::uintptr_t>(::getpid()) << 32) | serial;
    if (m_windows.find(value) == m_windows.end()) {
      return reinterpret_cast<HWND>(value);
    }
  }
}

void WindowTable::Insert(const std::shared_ptr<Window>& window) {
  // A second insert under the same handle replaces the first entry.
  m_windows[reinterpret_cast<std::uintptr_t>(window->handle)] = window;
}

void WindowTable::Erase(HWND hwnd) {
  m_windows.erase(reinterpret_cast<std::uintptr_t>(hwnd));
}

std::shared_ptr<Window> WindowTable::Find(HWND hwnd) const {
  auto it = m_windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  // An unknown handle gives nullptr; the shared_ptr returned keeps the window alive even if it is
  // erased meanwhile.
  return it == m_windows.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Window>> WindowTable::All() const {
  std::vector<std::shared_ptr<Window>> all;
  all.reserve(m_windows.size());
  for (const auto& [handle, window] : m_windows) {
    all.push_back(window);
  }
  // Creation order, so that scans are predictable.
  std::sort(all.begin(), all.end(),
            [](const auto& a, const auto& b) { return a->createdNs < b->createdNs; });
  return all;
}

// A window counts as visible only if it and every ancestor up the WS_CHILD chain has WS_VISIBLE
// and none is message-only. A child whose parent is gone counts as hidden; a top-level window or a
// child with no parent ends the walk.
bool WindowTable::IsVisible(const Window& window) const {
  const Window* w = &window;
  for (;;) {
    if ((w->style & WS_VISIBLE) == 0 || w->messageOnly) {
      return false;
    }
    if ((w->style & WS_CHILD) == 0 || w->parent == nullptr) {
      return true;
    }
    auto parent = Find(w->parent);
    if (!parent) {
      return false;
    }
    w = parent.get();
  }
}

RECT WindowTable::ScreenRect(const Window& window) const {
  RECT r = window.rect;
  const Window* w = &window;
  // Each ancestor's left and top are added in turn: a child at (10, 10) in a top-level parent at
  // (100, 50) ends at (110, 60). The walk stops at the first missing parent.
  while ((w->style & WS_CHILD) != 0 && w->parent != nullptr) {
    auto parent = Find(w->parent);
    if (!parent) {
      break;
    }
    r.left += parent->rect.left;
    r.right += parent->rect.left;
    r.top += parent->rect.top;
    r.bottom += parent->rect.top;
    w = parent.get();
  }
  return r;
}

const WindowClass* WindowTable::FindClass(const std::string& name) const {
  // Class names are looked up without regard to case.
  auto it = m_classes.find(ToLower(name));
  return it == m_classes.end() ? nullptr : &it->second;
}

bool WindowTable::AddClass(const WindowClass& cls) {
  // Returns false when a class of that name, in any case, is already present; the existing one is
  // kept.
  return m_classes.emplace(ToLower(cls.name), cls).second;
}

bool WindowTable::RemoveClass(const std::string& name) {
  return m_classes.erase(ToLower(name)) != 0;
}

// Windows being destroyed are left out, and the rest come in creation order from All.
std::vector<WindowEntry> WindowTable::TopLevelEntries() const {
  std::vector<WindowEntry> entries;
  for (const auto& window : All()) {
    if (!window->IsTopLevel() || window->destroying) {
      continue;
    }
    entries.push_back(WindowEntry{reinterpret_cast<std::uint64_t>(window->handle),
                                  window->createdNs, static_cast<std::uint32_t>(::getpid()),
                                  IsVisible(*window), window->className, window->text});
  }
  return entries;
}

bool IsLocalHandle(HWND hwnd) {
  return hwnd != nullptr && HandleProcess(hwnd) == OwnProcessId();
}

std::string ToLower(std::string text) {
  for (char& c : text) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

std::uint64_t MonotonicNs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace user::detail
