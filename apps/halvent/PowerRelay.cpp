/*
 * Passes power events from the system callback to the window as posted WM_POWERBROADCAST messages.
 * It then holds the callback up to four seconds, until the window calls Handled or the relay is
 * being destroyed.
 */
#include "apps/halvent/PowerRelay.h"

#include <chrono>

#include "platform/user/User.h"

namespace halvent {

PowerRelay::PowerRelay(HWND window) : m_window(window) {
  m_events = std::make_unique<sys::PowerEvents>([this](bool suspending) { Relay(suspending); });
}

PowerRelay::~PowerRelay() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_handledChanged.notify_all();
  m_events.reset();
}

void PowerRelay::Handled() {
  {
    std::lock_guard lock(m_mutex);
    ++m_handled;
  }
  m_handledChanged.notify_all();
}

void PowerRelay::Relay(bool suspending) {
  std::unique_lock lock(m_mutex);
  if (m_stopping) {
    return;
  }
  const std::uint64_t before = m_handled;
  user::PostMessageA(m_window, user::WM_POWERBROADCAST,
                     suspending ? user::PBT_APMSUSPEND : user::PBT_APMRESUMESUSPEND, 0);
  // The count taken before posting lets only a Handled call made after this post end the wait
  // early.
  m_handledChanged.wait_for(lock, std::chrono::seconds(4),
                            [&] { return m_stopping || m_handled != before; });
}

}  // namespace halvent
