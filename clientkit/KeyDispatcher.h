#pragma once
// The key side of a client's ownership cycle, for the clients that act on
// remote-control keys: every OnKeyPress asks the arbitration control once
// for the key's function name (which may start a program bound to it);
// a repeatable name runs its command at once, without the repeat guard;
// any other name passes the guard first and then runs the command that the
// client's table gives it. A name without a command still updates the
// guard. Names are compared exactly.
//
// Runs on the thread that raises OnKeyPress (the server's reading thread);
// events arrive one after the other, so nothing here takes a lock.

#include <functional>
#include <map>
#include <set>
#include <string>

#include "clientkit/CVarnexX.h"
#include "clientkit/KeyRepeatGuard.h"

namespace clientkit {

class KeyDispatcher {
 public:
  using Command = std::function<void()>;

  // `repeatable` names must also have a command in `commands` to do
  // anything; `clock` is the guard's calendar clock (default: the system's).
  KeyDispatcher(CVarnexX& arbiter, std::set<std::string> repeatable,
                std::map<std::string, Command> commands, KeyRepeatGuard::Clock clock = {});

  // One OnKeyPress with the key code the server gave.
  void OnKeyPress(SHORT key);

  const KeyRepeatGuard& Guard() const { return m_guard; }

 private:
  void Run(const std::string& name) const;

  CVarnexX& m_arbiter;
  const std::set<std::string> m_repeatable;
  const std::map<std::string, Command> m_commands;
  KeyRepeatGuard m_guard;
};

}  // namespace clientkit
