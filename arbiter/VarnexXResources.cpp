#include "arbiter/VarnexXResources.h"

#include <cstdint>

#include "platform/gdi/Gdi.h"
#include "platform/user/Messages.h"

namespace arbiter {
namespace {

using user::DialogItem;
using user::DialogTemplate;

// One-bit rows, top to bottom, each padded to 2 bytes; a set bit is white.
// An ellipse outline, as the control draws itself.
constexpr std::uint8_t kToolboxBits[] = {
    0xFF, 0xFF, 0xF8, 0x1F, 0xF3, 0xCF, 0xCF, 0xF3, 0xDF, 0xFB, 0x9F, 0xF9, 0xBF, 0xFD, 0xBF,
    0xFD, 0xBF, 0xFD, 0x9F, 0xF9, 0xDF, 0xFB, 0xCF, 0xF3, 0xF3, 0xCF, 0xF8, 0x1F, 0xFF, 0xFF,
};
constexpr std::uint8_t kIconBits[] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0x0F, 0xFF, 0xFF, 0x83, 0xC1, 0xFF, 0xFF, 0x3F, 0xFC, 0xFF,
    0xFC, 0x7F, 0xFE, 0x3F, 0xF9, 0xFF, 0xFF, 0x9F, 0xF3, 0xFF, 0xFF, 0xCF, 0xF7, 0xFF, 0xFF, 0xEF,
    0xE7, 0xFF, 0xFF, 0xE7, 0xCF, 0xFF, 0xFF, 0xF3, 0xDF, 0xFF, 0xFF, 0xFB, 0xDF, 0xFF, 0xFF, 0xFB,
    0x9F, 0xFF, 0xFF, 0xF9, 0x9F, 0xFF, 0xFF, 0xF9, 0xBF, 0xFF, 0xFF, 0xFD, 0xBF, 0xFF, 0xFF, 0xFD,
    0xBF, 0xFF, 0xFF, 0xFD, 0xBF, 0xFF, 0xFF, 0xFD, 0x9F, 0xFF, 0xFF, 0xF9, 0x9F, 0xFF, 0xFF, 0xF9,
    0xDF, 0xFF, 0xFF, 0xFB, 0xDF, 0xFF, 0xFF, 0xFB, 0xCF, 0xFF, 0xFF, 0xF3, 0xE7, 0xFF, 0xFF, 0xE7,
    0xF7, 0xFF, 0xFF, 0xEF, 0xF3, 0xFF, 0xFF, 0xCF, 0xF9, 0xFF, 0xFF, 0x9F, 0xFC, 0x7F, 0xFE, 0x3F,
    0xFF, 0x3F, 0xFC, 0xFF, 0xFF, 0x83, 0xC1, 0xFF, 0xFF, 0xF0, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
};
static_assert(sizeof kToolboxBits == 30 && sizeof kIconBits == 128);  // 16 × 15 and 32 × 32

const DialogTemplate& AboutBox() {
  static const DialogTemplate about{
      .caption = "About VarnexX Control",
      .style = user::DS_MODALFRAME | user::WS_POPUP | user::WS_CAPTION | user::WS_SYSMENU,
      .cx = 260,
      .cy = 55,
      .items =
          {
              DialogItem{"Static", "#1", IDC_STATIC, user::SS_ICON, 10, 10, 20, 20},
              DialogItem{"Static", "VarnexX Control, Version 1.0", IDC_STATIC, user::SS_LEFT, 40,
                         10, 170, 8},
              DialogItem{"Button", "OK", user::IDOK,
                         user::BS_DEFPUSHBUTTON | user::WS_TABSTOP | user::WS_GROUP, 221, 7, 32,
                         14},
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
      .items = {DialogItem{"Static", "No properties yet...", IDC_STATIC, user::SS_LEFT, 91, 24, 145,
                           17}},
  };
  return page;
}

}  // namespace

std::string LoadModuleString(UINT id) {
  switch (id) {
    case IDS_VARNEXX:
      return "VarnexX Control";
    case IDS_VARNEXX_PPG:
      return "VarnexX Property Page";
    case IDS_VARNEXX_PPG_CAPTION:
      return "General";
    default:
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
  return id == IDB_VARNEXX ? gdi::CreateBitmap(16, 15, 1, 1, kToolboxBits) : nullptr;
}

HBITMAP LoadModuleIcon(UINT id) {
  return id == IDI_ABOUTDLL ? gdi::CreateBitmap(32, 32, 1, 1, kIconBits) : nullptr;
}

}  // namespace arbiter
