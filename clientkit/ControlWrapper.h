#pragma once
// What COrvaneX and CVarnexX share: a child window of the client that hosts
// one of the suite's controls, and the late-bound call that each of their
// operations is (one IDispatch::Invoke by dispatch id, invoke kind
// "method", positional arguments).
//
// A wrapper without a control (never created, creation failed, or its
// window gone) does nothing on every call and returns the empty value.
//
// A call that fails is not handed to the client: like an automation error
// that a message handler leaves unhandled, it is reported on the standard
// error stream as one line naming the operation, the result code and the
// control's description, and the client goes on with the empty value. The
// one exception is SetBitmap, which its callers guard (see COrvaneX.h).

#include <initializer_list>
#include <string>

#include "platform/Types.h"
#include "platform/com/Com.h"
#include "platform/user/DataExchange.h"

namespace clientkit {

// Writes the report of an unhandled automation error to stderr:
// "varnex: <operation> failed (0x<code>): <description>".
void ReportAutomationError(const char* operation, HRESULT hr, const std::string& description);

class ControlWrapper {
 public:
  ControlWrapper() = default;
  // A window made by Create is destroyed with the wrapper (and with it the
  // control); an attached one belongs to its dialog and stays.
  virtual ~ControlWrapper();
  ControlWrapper(const ControlWrapper&) = delete;
  ControlWrapper& operator=(const ControlWrapper&) = delete;

  // Binds the wrapper to a control window hosted from a dialog template (the
  // dialog created it by class id). False when `host` hosts no control; the
  // wrapper is then without a control.
  bool Attach(HWND host);
  // The same for the dialog's child `childId`.
  bool AttachDlgItem(HWND dialog, int childId);
  // The dialog-template binding: the dialog's first field exchange binds
  // the wrapper to its child `childId` (as AttachDlgItem), and every later
  // exchange leaves the binding alone. The server raises keys on its
  // reading thread, which calls through the wrappers while the dialog's
  // timers exchange its fields; a binding taken down and set again there
  // would lose the key.
  void Exchange(user::DataExchange& dx, int childId);
  // Binds the wrapper to a dispatch interface that lives elsewhere; the
  // caller keeps it alive as long as the wrapper uses it. No window.
  void AttachDispatch(com::IDispatch* target);

  // The host window (null without one).
  HWND Hwnd() const { return m_hwnd; }
  // The hosted control's dispatch interface with a reference of its own;
  // null when the wrapper has no control.
  com::Ptr<com::IDispatch> Dispatch() const;

  // Destroys a window that Create made; an attached window is only let go.
  void DestroyWindow();

 protected:
  // Creates the control `clsid` in a new child window of `parent`.
  bool CreateControl(const com::CLSID& clsid, LPCSTR windowName, DWORD style, const RECT& rect,
                     HWND parent, int id);

  // How a failed call surfaces.
  enum class OnFailure { kReport, kReturn };

  // One call of member `id` as a method. `result` (may be null) receives
  // the member's result. Without a control: S_FALSE, nothing called.
  HRESULT Call(com::DISPID id, const char* operation, std::initializer_list<com::Variant> args,
               com::VARIANT* result, OnFailure onFailure = OnFailure::kReport) const;

 private:
  HWND m_hwnd = nullptr;
  bool m_ownsWindow = false;
  // Set by the first Exchange.
  bool m_exchanged = false;
  com::IDispatch* m_external = nullptr;
};

// An automation string argument from a narrow one: null reads as the empty
// string, so the control never receives a null string.
com::Variant StringArg(LPCSTR text);

}  // namespace clientkit
