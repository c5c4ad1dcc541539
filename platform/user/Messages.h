/*
 * Constants only, grouped by the message or call that reads them, plus four constexpr helpers that
 * split and build message parameters from two 16-bit words; nothing here keeps state or needs an
 * order of calls.
 */
#pragma once
// Window message numbers, notification codes, styles and command values of
// the desktop platform, with the values the suite's code names.

#include "platform/Types.h"

namespace user {

// Messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
// The list is not kept in numeric order: this value lies just below WM_NCCREATE.
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSCHAR = 0x0106;
// Sent once the dialog's controls exist; lParam carries the init parameter given to the dialog's
// creation.
inline constexpr UINT WM_INITDIALOG = 0x0110;
// wParam holds the command or control id in its low word and the notification code (BN_CLICKED,
// EN_CHANGE, LBN_SELCHANGE) in its high word; a button click from IDOK is MAKEWPARAM(IDOK,
// BN_CLICKED), which is 1.
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_POWERBROADCAST = 0x0218;
inline constexpr UINT WM_DEVICECHANGE = 0x0219;
// Messages a window class defines for itself start here; the dialog messages below are numbered
// from it.
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// WM_ACTIVATE: the low word of wParam.
inline constexpr WORD WA_INACTIVE = 0;
inline constexpr WORD WA_ACTIVE = 1;

// Dialog messages.
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
// Placed in the high word of DM_GETDEFID's answer when the dialog has a default button, with that
// button's id in the low word.
inline constexpr WORD DC_HASDEFID = 0x534B;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
// This value contains the WS_BORDER bit, so a test for a caption compares (style & WS_CAPTION)
// with WS_CAPTION; a nonzero result alone also matches a border-only window.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
// This is the same bit as WS_GROUP: it starts a group on a control and gives a top-level window
// its minimize box.
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
// Extended styles go in exStyle or the GWL_EXSTYLE slot; this value equals WS_SYSMENU, so the two
// kinds of style must not be mixed in one field.
inline constexpr DWORD WS_EX_LAYERED = 0x00080000;

// Dialog template styles.
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_CENTER = 0x0800;

// Window placement.
inline constexpr int SW_HIDE = 0;
// SW_ values are commands to show a window, not flags, so they are never combined with |.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// SWP_ values are flags and are combined with |, such as SWP_NOSIZE | SWP_NOMOVE to change only
// the z-order.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;

// Special window handles.
inline const HWND HWND_TOP = reinterpret_cast<HWND>(0);
// These special handles are small integers and never real windows; HWND_TOP is 0, the same as a
// null handle.
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
// Parent of a message-only window: never listed, never shown, only messages.
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(-3);

// GetWindowLongPtrA / SetWindowLongPtrA slots.
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;
// The other slots are negative; this one is offset 0 of a dialog's own data and holds the result
// its procedure gives for a message.
inline constexpr int DWLP_MSGRESULT = 0;

// PeekMessageA.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

// System commands (WM_SYSCOMMAND, masked with 0xFFF0).
inline constexpr UINT SC_SIZE = 0xF000;
// The platform uses the low four bits itself, so the command is compared after masking: 0xF012 &
// 0xFFF0 is 0xF010, SC_MOVE.
inline constexpr UINT SC_MOVE = 0xF010;
inline constexpr UINT SC_MINIMIZE = 0xF020;
inline constexpr UINT SC_CLOSE = 0xF060;
inline constexpr UINT SC_RESTORE = 0xF120;

// Menus.
inline constexpr UINT MF_STRING = 0x0000;
// MF_STRING is 0, so an item with no type flag is a text item.
inline constexpr UINT MF_SEPARATOR = 0x0800;

// Dialog command identifiers and message box results.
inline constexpr int IDOK = 1;
// Dialog command ids and message box answers share one set of numbers: a box that answers IDCANCEL
// gives 2, the same value as the cancel command.
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Message box types.
inline constexpr UINT MB_OK = 0x0000;
// The button set fills the low four bits and the icon the next four, so MB_OKCANCEL |
// MB_ICONEXCLAMATION is 0x31.
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
inline constexpr UINT MB_ICONERROR = 0x0010;
// This value contains the MB_ICONERROR bit, so an icon is found by comparing (type & 0xF0) with a
// value, not by testing one bit.
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONINFORMATION = 0x0040;

// Virtual keys the dialogs react to.
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_ESCAPE = 0x1B;

// Buttons.
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_CHECKBOX = 0x0002;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
// Button types are numbers in the low four bits, not flags: BS_AUTOCHECKBOX (3) also has the
// BS_DEFPUSHBUTTON bit, so a type is found by comparing (style & BS_TYPEMASK) with a value.
inline constexpr DWORD BS_TYPEMASK = 0x000F;
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;
inline constexpr WORD BN_CLICKED = 0;

// Edit boxes.
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr WORD EN_CHANGE = 0x0300;

// List boxes.
inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;
inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
// Every list box call that can fail answers this value, so it cannot be an index.
inline constexpr LRESULT LB_ERR = -1;
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;

// Statics.
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_ICON = 0x0003;
inline constexpr DWORD SS_BLACKRECT = 0x0004;
inline constexpr DWORD SS_BLACKFRAME = 0x0007;
inline constexpr DWORD SS_WHITEFRAME = 0x0009;
inline constexpr DWORD SS_SUNKEN = 0x1000;
// As with buttons, static types are numbers: SS_BLACKFRAME (7) has every bit of SS_ICON (3), so a
// type is checked by comparing the masked style.
inline constexpr DWORD SS_TYPEMASK = 0x001F;
// The icon of an SS_ICON static: STM_SETICON (wParam the icon) answers the
// one before; STM_SETIMAGE / STM_GETIMAGE do the same for wParam IMAGE_ICON.
inline constexpr UINT STM_SETICON = 0x0170;
inline constexpr UINT STM_GETICON = 0x0171;
inline constexpr UINT STM_SETIMAGE = 0x0172;
inline constexpr UINT STM_GETIMAGE = 0x0173;
inline constexpr WPARAM IMAGE_ICON = 1;

// WM_SETICON.
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;

// Power broadcasts (WM_POWERBROADCAST, event code in wParam).
inline constexpr WPARAM PBT_APMSUSPEND = 0x0004;
inline constexpr WPARAM PBT_APMRESUMESUSPEND = 0x0007;
inline constexpr WPARAM PBT_APMRESUMEAUTOMATIC = 0x0012;

// Device changes (WM_DEVICECHANGE, event in wParam).
inline constexpr WPARAM DBT_DEVNODES_CHANGED = 0x0007;

// Packing of message parameters.
constexpr WORD LOWORD(UINT_PTR v) {
  // Keeps bits 0 to 15 and drops the rest: 0x00030001 gives 1.
  return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(UINT_PTR v) {
  // Keeps bits 16 to 31; anything above bit 31 of a wider parameter is dropped: 0x00030001 gives
  // 3.
  return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
  // MAKEWPARAM(5, EN_CHANGE) is 0x03000005, and LOWORD and HIWORD give back 5 and EN_CHANGE.
  return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
  // Building the value in a DWORD first keeps it within 32 bits, so a high word of 0x8000 or more
  // is not sign-extended where LPARAM is wider than 32 bits.
  return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

}  // namespace user
