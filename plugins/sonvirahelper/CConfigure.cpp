/*
 * Runs the information dialog. On opening, it shows a readme stored as raw resource bytes in the
 * library, scrolled to its start, and labels a toggle button according to whether the virtual LCD
 * window is visible. A click on that button hides or shows the LCD window and switches the label
 * to the opposite action.
 */
#include "plugins/sonvirahelper/internal/CConfigure.h"

#include <string>

#include "platform/gdi/ResourceTable.h"
#include "plugins/sonvirahelper/internal/SonviraResources.h"

namespace sonvira {
namespace {

constexpr char kShowLcd[] = "&Show Virtual LCD";
constexpr char kHideLcd[] = "&Hide Virtual LCD";

bool LcdShown() {
  const HWND lcd = VirtualLcdWindow();
  // When no LCD window exists it counts as hidden, so the button offers to show it.
  return lcd != nullptr && user::IsWindowVisible(lcd);
}

}  // namespace

CConfigure::CConfigure() : user::Dialog(*FindLibraryDialog(IDD_INFOSCREEN)) {}

BOOL CConfigure::OnInitDialog() {
  user::Dialog::OnInitDialog();
  const HWND hwnd = GetSafeHwnd();
  // The readme carries no terminator: its text is every byte of it.
  const auto readme = gdi::FindResourceBytes(LibraryModule(), kRawType, IDR_README);
  // An empty byte range shows the fallback message instead of the readme.
  const std::string text = readme.empty() ? std::string("Unable to load readme file. :(")
                                          : std::string(readme.begin(), readme.end());
  user::SetDlgItemTextA(hwnd, IDC_README, text.c_str());
  // Setting the selection to 0, 0 and then scrolling to the caret puts the view at the top of the
  // text.
  user::SendDlgItemMessageA(hwnd, IDC_README, user::EM_SETSEL, 0, 0);
  user::SendDlgItemMessageA(hwnd, IDC_README, user::EM_SCROLLCARET, 0, 0);
  user::SetDlgItemTextA(hwnd, IDC_TOGGLE_LCD, LcdShown() ? kHideLcd : kShowLcd);
  return TRUE;
}

BOOL CConfigure::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only BN_CLICKED from the toggle is handled here; every other command goes to the base dialog.
  if (user::LOWORD(wParam) == IDC_TOGGLE_LCD && user::HIWORD(wParam) == user::BN_CLICKED) {
    OnToggleLcd();
    return TRUE;
  }
  return user::Dialog::OnCommand(wParam, lParam);
}

void CConfigure::OnToggleLcd() {
  const HWND lcd = VirtualLcdWindow();
  // With no LCD window the click does nothing, and the label stays as it was.
  if (lcd == nullptr) return;
  if (user::IsWindowVisible(lcd)) {
    user::SetDlgItemTextA(GetSafeHwnd(), IDC_TOGGLE_LCD, kShowLcd);
    user::ShowWindow(lcd, user::SW_HIDE);
  } else {
    user::SetDlgItemTextA(GetSafeHwnd(), IDC_TOGGLE_LCD, kHideLcd);
    user::ShowWindow(lcd, user::SW_SHOW);
  }
}

}  // namespace sonvira
