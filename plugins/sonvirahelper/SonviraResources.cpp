/*
 * Keeps the library's two dialog templates as function-local statics, built on first use and kept
 * for the life of the process, so the addresses FindLibraryDialog hands out stay valid after the
 * call. FindLibraryDialog maps a resource id to one of them, and LibraryModule names the module
 * that holds this code.
 */
#include "plugins/sonvirahelper/internal/SonviraResources.h"

#include "platform/shell/Shell.h"
#include "platform/user/Messages.h"

namespace sonvira {
namespace {

using user::DialogItem;
using user::DialogTemplate;

constexpr DWORD kVisible = user::WS_VISIBLE;

const DialogTemplate& VirtualLcd() {
  // Borderless and hidden at creation; the skin gives it its size.
  static const DialogTemplate dialog{
      .caption = "",
      .style = user::WS_POPUP,
      .cx = 186,
      .cy = 95,
      .items = {DialogItem{"Static", "", IDC_LCD_PLACEHOLDER, user::SS_BLACKFRAME | kVisible, 27,
                           24, 128, 64}},
  };
  return dialog;
}

const DialogTemplate& InfoScreen() {
  static const DialogTemplate dialog{
      .caption = "Sonvira 1.7 Infoscreen",
      .style =
          user::DS_MODALFRAME | user::WS_POPUP | user::WS_CAPTION | user::WS_SYSMENU | kVisible,
      .cx = 329,
      .cy = 237,
      .items =
          {
              DialogItem{"Edit", "", IDC_README,
                         user::ES_MULTILINE | user::ES_AUTOHSCROLL | user::ES_AUTOVSCROLL |
                             user::ES_READONLY | user::WS_BORDER | user::WS_VSCROLL |
                             user::WS_TABSTOP | kVisible,
                         7, 7, 315, 206},
              DialogItem{"Button", "&Show Virtual LCD", IDC_TOGGLE_LCD,
                         user::BS_PUSHBUTTON | user::WS_TABSTOP | kVisible, 7, 216, 100, 14},
              DialogItem{"Button", "OK", user::IDOK,
                         user::BS_DEFPUSHBUTTON | user::WS_TABSTOP | kVisible, 215, 216, 50, 14},
              DialogItem{"Button", "Cancel", user::IDCANCEL,
                         user::BS_PUSHBUTTON | user::WS_TABSTOP | kVisible, 272, 216, 50, 14},
          },
  };
  return dialog;
}

}  // namespace

// The two template ids differ (12000 and 12006), so each case is reached by exactly one id; any
// other id, 0 included, gives null.
const user::DialogTemplate* FindLibraryDialog(UINT id) {
  switch (id) {
    case IDD_VIRTUAL_LCD:
      return &VirtualLcd();
    case IDD_INFOSCREEN:
      return &InfoScreen();
    default:
      return nullptr;
  }
}

HMODULE LibraryModule() {
  // The address of a function defined here lies inside the library's own image, so the module
  // found for it is this library, whichever module loaded it.
  return shell::ModuleFromAddress(reinterpret_cast<const void*>(&LibraryModule));
}

}  // namespace sonvira
