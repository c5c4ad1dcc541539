/*
 * Holds the program's two dialog templates as function-local statics, built on first use and kept
 * for the process, and hands them out by id. It also supplies the single string resource, the
 * module handle found from the address of one of its own functions, and the program icon loaded
 * from that module.
 */
#include "apps/halvent/HalventResources.h"

#include "platform/gdi/ResourceTable.h"
#include "platform/shell/Shell.h"
#include "platform/user/Messages.h"

namespace halvent {
namespace {

using user::DialogItem;
using user::DialogTemplate;

// The class identifiers of the two hosted controls.
constexpr char kOrvaneXClass[] = "{1B5298AA-C5DE-41BD-A6FC-361B79ACA996}";
// These two ids serve as the class names of the two hosted items in the main template.
constexpr char kVarnexXClass[] = "{59BAFFEE-06F1-448E-B950-259E07E114BB}";

constexpr DWORD kVisible = user::WS_VISIBLE;

// Each item lists its class, text, id and style, then x, y, width and height in dialog units. The
// display item has style 0, without WS_VISIBLE, so it is not shown in the window.
const DialogTemplate& MainDialog() {
  static const DialogTemplate dialog{
      .caption = "Halvent",
      .style = user::DS_MODALFRAME | user::WS_POPUP | user::WS_VISIBLE | user::WS_CAPTION |
               user::WS_SYSMENU,
      .cx = 85,
      .cy = 112,
      .items =
          {
              DialogItem{"Static", "00:00", IDC_TIME, user::SS_LEFT | kVisible, 1, 1, 38, 8},
              DialogItem{"Static", "Monday", IDC_WEEKDAY, user::SS_LEFT | kVisible, 1, 10, 43, 8},
              DialogItem{"Static", "01 Jan 2007", IDC_DATE, user::SS_LEFT | kVisible, 0, 19, 85, 8},
              DialogItem{kOrvaneXClass, "", IDC_ORVANE, 0, 59, 0, 26, 11},
              DialogItem{kVarnexXClass, "", IDC_VARNEX, kVisible, 60, 12, 20, 16},
              DialogItem{"Static",
                         "This window will hide in a few seconds. Click on the icon in the system "
                         "tray to show this window again.",
                         IDC_STATIC, user::SS_LEFT | user::SS_SUNKEN | kVisible, 0, 31, 85, 34},
              DialogItem{"Button", "Start with Windows", IDC_AUTOSTART,
                         user::BS_AUTOCHECKBOX | user::WS_TABSTOP | kVisible, 1, 69, 82, 10},
              DialogItem{"Button", "Set as default application", IDC_DEFAULT_APP,
                         user::BS_PUSHBUTTON | user::WS_TABSTOP | kVisible, 0, 82, 85, 14},
              DialogItem{"Button", "Close Application", IDC_CLOSE_APP,
                         user::BS_PUSHBUTTON | user::WS_TABSTOP | kVisible, 0, 97, 85, 14},
          },
  };
  return dialog;
}

// Unlike the main template, this style lacks WS_VISIBLE, so the box appears only when it is run
// through DoModal.
const DialogTemplate& AboutBox() {
  static const DialogTemplate about{
      .caption = "About Halvent",
      .style = user::DS_MODALFRAME | user::WS_POPUP | user::WS_CAPTION | user::WS_SYSMENU,
      .cx = 235,
      .cy = 129,
      .items =
          {
              DialogItem{"Static", "#128", IDC_STATIC, user::SS_ICON | kVisible, 11, 17, 20, 20},
              DialogItem{"Static", "Halvent Version 1.0", IDC_STATIC, user::SS_LEFT | kVisible, 40,
                         10, 119, 8},
              DialogItem{"Button", "OK", user::IDOK,
                         user::BS_DEFPUSHBUTTON | user::WS_TABSTOP | user::WS_GROUP | kVisible, 178,
                         7, 50, 14},
          },
  };
  return about;
}

}  // namespace

std::string LoadProgramString(UINT id) {
  // Any id other than IDS_ABOUTBOX gives an empty string.
  return id == IDS_ABOUTBOX ? "&About Halvent..." : "";
}

const user::DialogTemplate* FindProgramDialog(UINT id) {
  switch (id) {
    case IDD_HALVENT_DIALOG:
      return &MainDialog();
    case IDD_ABOUTBOX:
      return &AboutBox();
    default:
      // The dialog constructors dereference this result, so they must pass one of the two ids
      // above.
      return nullptr;
  }
}

HMODULE ProgramModule() {
  // The address of a function compiled into the program locates the module that holds it, so the
  // lookup does not depend on the module's file name.
  return shell::ModuleFromAddress(reinterpret_cast<const void*>(&LoadProgramIcon));
}

HICON LoadProgramIcon() {
  return user::LoadIconA(ProgramModule(), gdi::MAKEINTRESOURCEA(IDR_MAINFRAME));
}

}  // namespace halvent
