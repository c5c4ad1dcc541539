/*
 * Supplies Quorbit's resources from code: the main window and about box templates, the about
 * item's string and the program icon. Each template is a function-local static, built on its first
 * request and then kept, so the pointers FindProgramDialog hands out stay valid for the rest of
 * the process. ProgramModule finds the program's module from the address of one of its own
 * functions, and LoadProgramIcon loads IDR_MAINFRAME from that module.
 */
#include "apps/quorbit/QuorbitResources.h"

#include "platform/gdi/ResourceTable.h"
#include "platform/shell/Shell.h"
#include "platform/user/Messages.h"

namespace quorbit {
namespace {

using user::DialogItem;
using user::DialogTemplate;

// The class identifier of the hosted display server control.
constexpr char kOrvaneXClass[] = "{1B5298AA-C5DE-41BD-A6FC-361B79ACA996}";

constexpr DWORD kVisible = user::WS_VISIBLE;
// Buttons are reached with Tab; kVisible is in every style because no item is shown otherwise.
constexpr DWORD kButton = user::BS_PUSHBUTTON | user::WS_TABSTOP | kVisible;
// Horizontal auto-scroll lets Start Dir and Folder App. take paths longer than their 129-unit
// boxes.
constexpr DWORD kEdit = user::ES_AUTOHSCROLL | user::WS_BORDER | user::WS_TABSTOP | kVisible;
constexpr DWORD kLabel = user::SS_LEFT | kVisible;

const DialogTemplate& MainDialog() {
  // Built on the first call only, so every call returns the same object.
  static const DialogTemplate dialog{
      .caption = "Quorbit",
      .style = user::DS_MODALFRAME | user::WS_POPUP | user::WS_VISIBLE | user::WS_CAPTION |
               user::WS_SYSMENU | user::WS_MINIMIZEBOX,
      .cx = 183,
      .cy = 127,
      .items =
          {
              // The list only mirrors the entries and the selection.
              DialogItem{"ListBox", "", IDC_LIST,
                         user::LBS_SORT | user::LBS_HASSTRINGS | user::WS_VSCROLL |
                             user::WS_BORDER | user::WS_DISABLED | kVisible,
                         7, 7, 80, 40},
              DialogItem{kOrvaneXClass, "", IDC_ORVANE, kVisible, 7, 49, 80, 40},
              DialogItem{"Button", "&Up", IDC_UP, kButton, 121, 7, 26, 14},
              DialogItem{"Button", "&Left", IDC_LEFT, kButton, 91, 26, 25, 14},
              DialogItem{"Button", "&OK", IDC_OK, kButton, 121, 26, 25, 14},
              DialogItem{"Button", "&Right", IDC_RIGHT, kButton, 151, 26, 25, 14},
              DialogItem{"Button", "&Down", IDC_DOWN, kButton, 121, 44, 25, 14},
              DialogItem{"Static", "&Max rows", IDC_STATIC, kLabel, 92, 78, 30, 8},
              DialogItem{"Edit", "", IDC_MAX_ROWS, kEdit, 126, 76, 50, 13},
              DialogItem{"Static", "&Start Dir", IDC_STATIC, kLabel, 7, 94, 30, 8},
              DialogItem{"Edit", "", IDC_START_DIR, kEdit, 47, 92, 129, 13},
              DialogItem{"Static", "&Folder App.", IDC_STATIC, kLabel, 7, 109, 37, 8},
              DialogItem{"Edit", "", IDC_FOLDER_APP, kEdit, 47, 108, 129, 13},
          },
  };
  return dialog;
}

const DialogTemplate& AboutBox() {
  // Unlike the main window, the about box style leaves out WS_VISIBLE.
  static const DialogTemplate about{
      .caption = "About Quorbit",
      .style = user::DS_MODALFRAME | user::WS_POPUP | user::WS_CAPTION | user::WS_SYSMENU,
      .cx = 235,
      .cy = 55,
      .items =
          {
              DialogItem{"Static", "#128", IDC_STATIC, user::SS_ICON | kVisible, 11, 17, 20, 20},
              DialogItem{"Static", "Quorbit Version 1.2", IDC_STATIC, kLabel, 40, 10, 119, 8},
              DialogItem{"Button", "OK", user::IDOK,
                         user::BS_DEFPUSHBUTTON | user::WS_TABSTOP | user::WS_GROUP | kVisible, 178,
                         7, 50, 14},
          },
  };
  return about;
}

}  // namespace

std::string LoadProgramString(UINT id) {
  // Only the about item has a string; any other id, IDS or not, gives an empty one.
  return id == IDS_ABOUTBOX ? "&About Quorbit..." : "";
}

const user::DialogTemplate* FindProgramDialog(UINT id) {
  switch (id) {
    case IDD_QUORBIT_DIALOG:
      return &MainDialog();
    case IDD_ABOUTBOX:
      return &AboutBox();
    // IDS_ABOUTBOX (101) lies between the two dialog ids but names a string, so it lands here and
    // gives null.
    default:
      return nullptr;
  }
}

HMODULE ProgramModule() {
  // Passes the address of LoadProgramIcon, a function compiled into this program, so the module
  // found is the program's own and not a library's.
  return shell::ModuleFromAddress(reinterpret_cast<const void*>(&LoadProgramIcon));
}

HICON LoadProgramIcon() {
  return user::LoadIconA(ProgramModule(), gdi::MAKEINTRESOURCEA(IDR_MAINFRAME));
}

}  // namespace quorbit
