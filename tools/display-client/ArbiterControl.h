#pragma once
// The registered arbitration control VarnexX as a tool meets it: created by
// class identifier on the calling thread and called by dispatch id, as the
// suite's clients call it. Errors come back as text for the tool to print
// under its own name.

#include <string>
#include <string_view>

#include "platform/com/Com.h"

namespace display_client {

enum class LockOutcome {
  kOwner,    // the caller owns the display now
  kRefused,  // another program keeps it
  kFailed,   // the call itself failed (see LastError)
};

class ArbiterControl {
 public:
  // Initialises the component layer for this thread and creates the control;
  // Ready() tells whether that worked.
  ArbiterControl();
  ~ArbiterControl();  // releases the control (which ends a hold it still has)
  ArbiterControl(const ArbiterControl&) = delete;
  ArbiterControl& operator=(const ArbiterControl&) = delete;

  bool Ready() const { return m_control.Get() != nullptr; }
  // What the last failed step said, e.g. "cannot create the VarnexX control: …".
  const std::string& LastError() const { return m_lastError; }

  // Lock with the client identity: the top-level window a later owner asks
  // to close, and the program's name.
  LockOutcome Lock(std::string_view windowClass, std::string_view caption, std::string_view exe);
  bool Unlock();  // false only when the call failed
  // Starts the recorded default application unless it is `ownPath`;
  // `*started` (when given) tells whether a start was attempted. False only
  // when the call failed.
  bool StartDefaultApp(std::string_view ownPath, bool* started = nullptr);
  // The function name the key map gives `key` (which also starts the program
  // bound to it); false when the call failed.
  bool GetFunctionFromKey(SHORT key, std::string* name);

 private:
  HRESULT Call(com::DISPID id, std::initializer_list<com::Variant> args, com::VARIANT* result,
               const char* what);

  bool m_initialised = false;
  com::Ptr<com::IDispatch> m_control;
  std::string m_lastError;
};

}  // namespace display_client
