#include "clientkit/KeyDispatcher.h"

#include <utility>

namespace clientkit {

KeyDispatcher::KeyDispatcher(CVarnexX& arbiter, std::set<std::string> repeatable,
                             std::map<std::string, Command> commands, KeyRepeatGuard::Clock clock)
    : m_arbiter(arbiter),
      m_repeatable(std::move(repeatable)),
      m_commands(std::move(commands)),
      m_guard(std::move(clock)) {}

void KeyDispatcher::OnKeyPress(SHORT key) {
  // 1. One look-up per event; it may start a program as a side effect.
  const std::string name = m_arbiter.GetFunctionFromKey(key);
  // 2. Repeatable names act at every event and leave the guard alone.
  if (m_repeatable.count(name) != 0) {
    Run(name);
    return;
  }
  // 3. Everything else passes the guard, known or not.
  if (m_guard.Pass(key)) Run(name);
}

void KeyDispatcher::Run(const std::string& name) const {
  const auto it = m_commands.find(name);
  if (it != m_commands.end() && it->second) it->second();
}

}  // namespace clientkit
