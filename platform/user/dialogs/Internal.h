#pragma once
// Internal: what the files of dialogs and controls share, and what the
// window directory asks of them for other processes.

#include <string>

#include "platform/user/core/Internal.h"

namespace user::detail {

// Registers the built-in classes once (lent to the core, Controls.cpp).
void RegisterBuiltinClasses();

// Window procedures of the built-in classes.
LRESULT DialogWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ButtonWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ControlHostWndProc(HWND, UINT, WPARAM, LPARAM);

// Sends WM_COMMAND with a notification code to the control's parent.
void NotifyParent(HWND control, WORD code);

// A dialog template's control named by class identifier "{…}"
// (ControlHost.cpp); null when the text is no identifier or the object
// cannot be created.
HWND CreateHostedControl(const std::string& clsidText, LPCSTR windowName, DWORD style,
                         const RECT& rect, HWND parent, int id);
// Drops the sink table of a dialog that is destroyed.
void ForgetSinks(HWND dialog);

// Whether the dialog's control `childId` hosts an object that takes verbs;
// when it does, `verb` is posted to the host, which carries it out from its
// queue (so that a modal verb does not hold up the asker). 0 when the
// dialog is gone, else one of the answers below.
LRESULT VerbHere(HWND dialog, int childId, LONG verb);
inline constexpr LRESULT kVerbStarted = 1;    // the verb is under way on the host's thread
inline constexpr LRESULT kVerbNoControl = 2;  // no control of that id hosts an object
inline constexpr LRESULT kVerbNoVerbs = 3;    // the hosted object takes no verbs

}  // namespace user::detail
