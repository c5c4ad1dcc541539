#pragma once
// Internal: what a request of another process does to a dialog of this one,
// on the dialog's owner thread, as the program itself would do it.

#include <string>

#include "platform/Types.h"

namespace user::detail {

// A dialog control's command as if clicked (BM_CLICK for a button, else
// WM_COMMAND with BN_CLICKED); 0 when the dialog is gone.
LRESULT ClickHere(HWND dialog, int childId);
// Sets the text of the dialog's control `childId` (an edit box tells its
// dialog of the change); 0 when the window or the control does not exist.
LRESULT SetTextHere(HWND dialog, int childId, const std::string& text);

}  // namespace user::detail
