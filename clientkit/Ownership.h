#pragma once
// The pieces of the ownership cycle that the clients share: taking the
// display at start, and hearing the server's keys. The end sequences are
// each client's own, built from the wrappers and SendBlankPicture.

#include <functional>

#include "clientkit/CVarnexX.h"
#include "clientkit/KeyDispatcher.h"
#include "platform/Types.h"

namespace clientkit {

// What a client passes to Lock: the window that a later owner asks to
// close, and the program that owns it.
struct ClientIdentity {
  const char* windowClass;
  const char* caption;
  const char* exeName;
};

// Lock with `id`; when it is refused, posts a close request (WM_CLOSE) to
// `closeTarget` (the client's own dialog, or its host program's window).
// Returns Lock's result. The caller's start goes on either way; the close
// request is handled afterwards.
bool TakeDisplay(CVarnexX& arbiter, const ClientIdentity& id, HWND closeTarget);

// Binds OnKeyPress (dispatch id 11, one by-reference 16-bit key) of the
// server control with child id `childId` of `dialog` to `handler`, which
// receives the key code; the code is read, never written back. The handler
// runs on the thread that raises the event. False for an invalid dialog or
// an empty handler.
bool SinkKeyPress(HWND dialog, int childId, std::function<void(SHORT)> handler);

}  // namespace clientkit
