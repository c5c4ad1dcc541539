/*
 * Serves the module's resources from code rather than from a compiled resource table. Strings and
 * dialog templates come from switch tables keyed by the ids in VarnexXResources.h, and any other
 * id gives empty text or null. Each template is built once, on first use, as a function-local
 * static, so the pointers handed out stay valid for the life of the module. The bitmap and the
 * icon are looked up in the module that holds this code, which ResourceModule finds.
 */
#include "arbiter/internal/VarnexXResources.h"

#include <utility>

#include "platform/gdi/BmpFile.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/shell/Shell.h"
#include "platform/user/Messages.h"

namespace arbiter {
namespace {

using user::DialogItem;
using user::DialogTemplate;

// Every item of a template is shown with its dialog.
constexpr DWORD kVisible = user::WS_VISIBLE;

// The icon item's text "#1" names icon 1 (IDI_ABOUTDLL) by number in the module that owns the
// dialog.
const DialogTemplate& AboutBox() {
  static const DialogTemplate about{
      .caption = "About VarnexX Control",
      .style = user::DS_MODALFRAME | user::WS_POPUP | user::WS_CAPTION | user::WS_SYSMENU,
      .cx = 260,
      .cy = 55,
      .items =
          {
              DialogItem{"Static", "#1", IDC_STATIC, user::SS_ICON | kVisible, 10, 10, 20, 20},
              DialogItem{"Static", "VarnexX Control, Version 1.0", IDC_STATIC,
                         user::SS_LEFT | kVisible, 40, 10, 170, 8},
              DialogItem{"Button", "OK", user::IDOK,
                         user::BS_DEFPUSHBUTTON | user::WS_TABSTOP | user::WS_GROUP | kVisible, 221,
                         7, 32, 14},
          },
  };
  return about;
}

// A child of the property sheet that hosts it: no caption of its own (the
// page's caption is string 200).
const DialogTemplate& PropertyPage() {
  static const DialogTemplate page{
      .caption = "",
      .style = user::WS_CHILD,
      .cx = 250,
      .cy = 62,
      .items = {DialogItem{"Static", "No properties yet...", IDC_STATIC, user::SS_LEFT | kVisible,
                           91, 24, 145, 17}},
  };
  return page;
}

}  // namespace

// A static's address lies inside the library that defines it, so this finds the module holding
// this code and not the executable that loaded it.
HMODULE ResourceModule() {
  static const int kAnchor = 0;
  return shell::ModuleFromAddress(&kAnchor);
}

std::string LoadModuleString(UINT id) {
  switch (id) {
    case IDS_VARNEXX:
      return "VarnexX Control";
    case IDS_VARNEXX_PPG:
      return "VarnexX Property Page";
    case IDS_VARNEXX_PPG_CAPTION:
      return "General";
    default:
      // Ids that are not listed, including the dialog ids, give empty text.
      return {};
  }
}

const user::DialogTemplate* FindModuleDialog(UINT id) {
  switch (id) {
    case IDD_ABOUTBOX_VARNEXX:
      return &AboutBox();
    case IDD_PROPPAGE_VARNEXX:
      return &PropertyPage();
    default:
      return nullptr;
  }
}

HBITMAP LoadModuleBitmap(UINT id) {
  // The id goes in as an integer resource name, not as a string.
  return gdi::LoadBitmapA(ResourceModule(), gdi::MAKEINTRESOURCEA(static_cast<WORD>(id)));
}

HBITMAP LoadModuleIcon(UINT id) {
  // The icon is stored as the bytes of a BMP file under the type kIconType; a missing resource
  // yields no bytes.
  const auto bytes = gdi::FindResourceBytes(ResourceModule(), kIconType, id);
  if (bytes.empty()) {
    return nullptr;
  }
  gdi::BitmapResult icon = gdi::ReadBmp(bytes);
  // When the bytes do not decode, no bitmap results and the caller gets null; otherwise the
  // decoded bitmap moves into a new handle that the caller owns.
  return icon.bitmap ? gdi::CreateBitmapHandle(std::move(*icon.bitmap)) : nullptr;
}

}  // namespace arbiter
