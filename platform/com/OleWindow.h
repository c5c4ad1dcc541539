#pragma once
// The window of an object placed in a container: a control that has a window
// of its own hands it out through IOleWindow, so that its container can place
// it and send it input.

#include "platform/Types.h"
#include "platform/com/Unknown.h"

namespace com {

struct IOleWindow : IUnknown {
  static constexpr IID kIid = MakeGuid("{00000114-0000-0000-C000-000000000046}");
  using Base = IUnknown;

  // The object's window; E_FAIL when it has none.
  virtual HRESULT GetWindow(HWND* window) = 0;
  // Context-sensitive help mode; objects of the suite offer none (E_NOTIMPL).
  virtual HRESULT ContextSensitiveHelp(BOOL enterMode) = 0;
};

inline constexpr IID IID_IOleWindow = IOleWindow::kIid;

}  // namespace com
