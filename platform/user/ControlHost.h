#pragma once
// Child windows that host a component object by class identifier, and the
// sink table through which a dialog hears the events of its hosted
// controls: one handler per child id and dispatch id. Handlers run on the
// thread that raises the event (for the display server, its reading
// thread), as the controls call their sinks directly.

#include <functional>

#include "platform/Types.h"
#include "platform/com/Com.h"

namespace user {

// Creates a child window of `parent` with child id `id` that hosts a new
// object of class `clsid` (the calling thread's component runtime is
// initialised for it). Null when the object cannot be created. Destroying
// the window releases the object.
HWND CreateControl(const com::CLSID& clsid, LPCSTR windowName, DWORD style, const RECT& rect,
                   HWND parent, int id);

// The hosted object's dispatch interface; it belongs to the host window (no
// reference is added) and is valid until the window is destroyed. Null for
// any other window.
com::IDispatch* GetControlDispatch(HWND host);

// Carries out verb `verb` (see OleObject.h) of the object `host` holds, as
// its container: the host's parent is the window the object is shown in and
// the host's rectangle its place there. The object's result;
// OLEOBJ_E_NOVERBS when the object takes no verbs, E_INVALIDARG when
// `host` holds no object. Runs modal verbs (a property sheet) to their end.
HRESULT DoControlVerb(HWND host, LONG verb);

using EventHandler = std::function<void(com::DISPPARAMS* params)>;

// An entry of `dialog`'s sink table: event `dispid` of the event interface
// `eventIid`, raised by the control with child id `childId`. A second entry
// for the same child and dispatch id replaces the first. The control is
// connected at once when it exists, else as soon as it is created. False
// for an invalid dialog or an empty handler.
bool SinkEvent(HWND dialog, int childId, const com::IID& eventIid, com::DISPID dispid,
               EventHandler handler);

}  // namespace user
