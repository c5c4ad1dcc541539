// Telling the presentation what changed in the model.

#include <unistd.h>

#include <mutex>

#include "platform/user/core/Internal.h"
#include "platform/user/core/ThreadQueue.h"
#include "platform/user/presentation/Internal.h"

namespace user {

Presentation* CurrentPresentation() {
  if (!detail::IsMainThread()) {
    return nullptr;
  }
  static std::once_flag once;
  std::call_once(once, [] {
    if (!DesktopWanted()) {
      return;
    }
    Presentation* presentation = detail::LoadDesktop();
    if (presentation != nullptr) {
      // Clamping and placement use the real screen from now on.
      const RECT screen = presentation->DesktopRect();
      SetDesktopSize(screen.right - screen.left, screen.bottom - screen.top);
    }
    detail::SetLoadedPresentation(presentation);
  });
  return detail::LoadedPresentation();
}

namespace detail {
namespace {

// The main thread's queue when `hwnd` is a presented window of it.
std::shared_ptr<ThreadQueue> PresentedQueue(HWND hwnd) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  if (!window || window->messageOnly || window->tid != ::getpid()) {
    return nullptr;
  }
  return window->queue;
}

}  // namespace

void Present(HWND hwnd, Aspect aspect) {
  if (LoadedPresentation() == nullptr) {
    return;
  }
  auto queue = PresentedQueue(hwnd);
  if (!queue) {
    return;
  }
  if (auto* presentation = ActivePresentation()) {
    presentation->WindowChanged(hwnd, aspect);
    return;
  }
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->op = [hwnd, aspect]() -> LRESULT {
    if (auto* presentation = ActivePresentation(); presentation != nullptr && IsWindow(hwnd)) {
      presentation->WindowChanged(hwnd, aspect);
    }
    return 0;
  };
  queue->HandOver(std::move(sent));
}

void PresentCreated(HWND hwnd) {
  if (!PresentedQueue(hwnd) || ::gettid() != ::getpid()) {
    return;
  }
  // Only a top-level window brings the desktop up; a child joins a parent
  // that is presented already.
  const bool topLevel = (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD) == 0;
  if (auto* presentation = topLevel ? CurrentPresentation() : ActivePresentation()) {
    presentation->WindowCreated(hwnd);
  }
}

void PresentDestroyed(HWND hwnd) {
  if (auto* presentation = ActivePresentation(); presentation != nullptr && PresentedQueue(hwnd)) {
    presentation->WindowDestroyed(hwnd);
  }
}

}  // namespace detail
}  // namespace user
