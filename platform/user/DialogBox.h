#pragma once
// Dialogs from templates held as data, their controls, and the platform's
// default dialog behaviour:
// - a close request (WM_CLOSE) becomes the cancel command (posted, as the
//   platform does), Enter the OK command (or the default button's, or the
//   focused push button's), Escape the cancel command;
// - the OK and cancel commands that the dialog procedure leaves alone end
//   the dialog: a modal one ends its loop and is destroyed, a modeless one
//   is hidden;
// - controls notify their dialog with WM_COMMAND (BN_CLICKED, EN_CHANGE).
// Dialog windows have the class "#32770". Sizes in templates are dialog
// units of the 8-point "MS Sans Serif" font: one horizontal unit is 6/4
// pixel, one vertical unit 13/8 pixel.

#include <string>
#include <vector>

#include "platform/Types.h"
#include "platform/user/User.h"

namespace user {

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct DialogItem {
  // "Button", "Edit", "ListBox", "Static", any registered class, or a class
  // identifier "{…}" for a control that hosts a component object.
  std::string className;
  std::string text;
  int id = 0;
  DWORD style = 0;  // WS_CHILD is implied
  short x = 0;
  short y = 0;
  short cx = 0;
  short cy = 0;
  DWORD exStyle = 0;
};

struct DialogTemplate {
  std::string caption;
  DWORD style = 0;
  short x = 0;
  short y = 0;
  short cx = 0;
  short cy = 0;
  std::vector<DialogItem> items;
  std::string fontName = "MS Sans Serif";
  WORD fontSize = 8;
  DWORD exStyle = 0;
};

// The resources a dialog's controls name (an SS_ICON static's text "#id",
// the icon `id`) are those of `instance`, the module the template comes
// from; null: the running program.

// A modeless dialog: the controls are created, WM_INITDIALOG sent (lParam =
// `initParam`), and the window shown when the template has WS_VISIBLE.
// Null when the window or one of its controls cannot be created.
HWND CreateDialogIndirectParamA(HINSTANCE instance, const DialogTemplate* dialogTemplate,
                                HWND parent, DLGPROC proc, LPARAM initParam);
// A modal dialog: the owner is disabled, the dialog shown and its messages
// handled until EndDialog; then it is destroyed. The EndDialog result, or
// -1 when the dialog could not be created.
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DialogTemplate* dialogTemplate,
                                HWND parent, DLGPROC proc, LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);
// The default handling of a dialog message (what happens when the dialog
// procedure returns FALSE).
LRESULT DefDialogProcA(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Keyboard messages for the dialog or one of its controls: Enter, Escape,
// mnemonics of buttons. TRUE when the message was taken.
BOOL IsDialogMessageA(HWND dialog, MSG* msg);
// Dialog units to pixels, in the base units the dialog was laid out in (on
// a desktop those of the font its controls are shown in, widened where a
// text of its template needed the room).
BOOL MapDialogRect(HWND dialog, RECT* rect);

// The icon resource `name` (MAKEINTRESOURCEA(id), or its text "#id") of
// `instance` (null: the running program): a one-bit picture handed out as an
// icon handle, loaded once and kept for the process as the platform keeps
// shared icons. Null when the module has no such icon.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

// The system menu of a window with WS_SYSMENU (null without); items
// appended to it reach the window as WM_SYSCOMMAND with their id.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // 0 for a separator
int GetMenuStringA(HMENU menu, UINT position, LPSTR buffer, int size, UINT flags);
inline constexpr UINT MF_BYPOSITION = 0x0400;

// The caption of message boxes the platform shows on its own behalf (the
// field checks of DataExchange): the program's name unless set.
void SetApplicationTitle(const std::string& title);
std::string ApplicationTitle();

}  // namespace user
