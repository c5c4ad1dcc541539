#pragma once
// Internal: the record of one window of this process and the process-wide
// table of windows and classes. Every field of a Window is guarded by the
// table's mutex; procedures are always called without it.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/user/User.h"

namespace user::detail {

class ThreadQueue;

// Extra state a built-in control or a dialog keeps with its window.
struct WindowExtra {
  virtual ~WindowExtra() = default;
};

struct MenuItem {
  UINT flags;
  UINT_PTR id;
  std::string text;
};

struct Window {
  HWND handle = nullptr;
  std::string className;
  WNDPROC proc = nullptr;
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // WS_CHILD windows only
  HWND owner = nullptr;   // top-level windows only
  bool messageOnly = false;
  int id = 0;
  RECT rect{};  // children: in the parent's client coordinates; others: screen
  std::shared_ptr<ThreadQueue> queue;
  pid_t tid = 0;
  std::vector<HWND> children;  // in creation order
  LONG_PTR userData = 0;
  LONG_PTR msgResult = 0;
  std::uint64_t createdNs = 0;  // monotonic clock, the order of FindWindowA
  bool destroying = false;
  bool needsPaint = false;
  bool needsErase = false;  // WM_ERASEBKGND before the next paint
  // The window's pixels (an HBITMAP, see WindowSurface.h), made when first
  // drawn on; freed with the window.
  std::shared_ptr<void> surface;
  COLORREF layeredKey = 0;
  BYTE layeredAlpha = 255;
  DWORD layeredFlags = 0;
  std::vector<MenuItem> systemMenu;
  HICON icons[2] = {nullptr, nullptr};
  std::shared_ptr<WindowExtra> extra;

  bool IsTopLevel() const { return (style & WS_CHILD) == 0 && !messageOnly; }
};

struct WindowClass {
  std::string name;
  WNDPROC proc = nullptr;
};

// A snapshot of a top-level window, as the window directory lists it.
struct WindowEntry {
  std::uint64_t handle = 0;
  std::uint64_t createdNs = 0;
  std::uint32_t pid = 0;
  bool visible = false;
  std::string className;
  std::string caption;
};

class WindowTable {
 public:
  static WindowTable& Get();

  std::mutex& Mutex() { return m_mutex; }

  // All of these expect Mutex() held.
  HWND NewHandle();
  void Insert(const std::shared_ptr<Window>& window);
  void Erase(HWND hwnd);
  std::shared_ptr<Window> Find(HWND hwnd) const;
  std::vector<std::shared_ptr<Window>> All() const;
  bool IsVisible(const Window& window) const;  // the window and its parents
  RECT ScreenRect(const Window& window) const;
  const WindowClass* FindClass(const std::string& name) const;
  bool AddClass(const WindowClass& cls);
  bool RemoveClass(const std::string& name);
  RECT Desktop() const { return m_desktop; }
  void SetDesktop(RECT rect) { m_desktop = rect; }
  // Top-level windows of this process (message-only ones excluded).
  std::vector<WindowEntry> TopLevelEntries() const;

 private:
  WindowTable();

  mutable std::mutex m_mutex;
  std::unordered_map<std::uintptr_t, std::shared_ptr<Window>> m_windows;
  std::unordered_map<std::string, WindowClass> m_classes;  // key: lower-case name
  std::uint32_t m_nextSerial;
  RECT m_desktop{0, 0, 1920, 1080};
};

// Window handles carry the owning process: high 32 bits the process id, low
// 32 bits a serial that starts at a random value, so that a stale handle of
// a dead process is unlikely to name a window of a later one.
inline pid_t HandleProcess(HWND hwnd) {
  return static_cast<pid_t>(reinterpret_cast<std::uintptr_t>(hwnd) >> 32);
}
bool IsLocalHandle(HWND hwnd);

// This process's and the calling thread's ids, asked of the system once and
// remembered (forgotten in the child of a fork): every message asks for
// them, and a system call per message would cost more than the message.
pid_t OwnProcessId();
pid_t OwnThreadId();

std::string ToLower(std::string text);
std::uint64_t MonotonicNs();

}  // namespace user::detail
