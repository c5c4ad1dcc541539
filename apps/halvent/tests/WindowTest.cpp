// Halvent's window in this process, with the registered controls and no
// display module: what the start sequence sets up, the notification icon's
// double click, the title bar's close command, the about box, and what the
// end sequence takes down.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "apps/halvent/CHalventDlg.h"
#include "apps/halvent/HalventResources.h"
#include "platform/user/NotifyIcon.h"
#include "platform/user/User.h"
#include "testing/RegisteredModule.h"

namespace halvent {
namespace {

std::string ItemText(HWND dialog, int id) {
  char text[256] = {};
  user::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

std::string WindowText(HWND hwnd) {
  char text[256] = {};
  user::GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

// What the checks run inside the dialog's own loop saw.
struct Seen {
  HWND dialog = nullptr;
  std::string aboutCaption;
  std::string aboutText;
};
Seen g_seen;

// Closes the about box from inside its modal loop, after reading it.
void CALLBACK_CloseAbout(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  user::KillTimer(hwnd, id);
  if (HWND about = user::FindWindowA("#32770", "About Halvent")) {
    g_seen.aboutCaption = WindowText(about);
    g_seen.aboutText = ItemText(about, user::IDOK);
    user::PostMessageA(about, user::WM_CLOSE, 0, 0);
  }
}

class HalventWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(testing_env::RegisterModule(ORVANE_PATH).empty());
    ASSERT_FALSE(testing_env::RegisterModule(VARNEXX_SCALED_PATH).empty());
    setenv("VARNEX_TEST_TIME_DIVISOR", "10", 1);
  }
};

// The window under test, so that the checks can always end it.
CHalventDlg* g_dialog = nullptr;

// The checks of the running window. A failed assertion leaves this function
// only: the caller still ends the dialog, so a failure cannot hang the test.
void CheckRunningWindow(HWND dialog, HWND helper) {
  // The about item follows a separator at the end of the system menu.
  HMENU menu = user::GetSystemMenu(dialog, FALSE);
  ASSERT_NE(menu, nullptr);
  const int items = user::GetMenuItemCount(menu);
  ASSERT_GE(items, 2);
  EXPECT_EQ(user::GetMenuItemID(menu, items - 2), 0u);
  EXPECT_EQ(user::GetMenuItemID(menu, items - 1), IDM_ABOUTBOX);
  char text[64] = {};
  user::GetMenuStringA(menu, items - 1, text, sizeof text, user::MF_BYPOSITION);
  EXPECT_STREQ(text, "&About Halvent...");

  // Icons: the window's, and the notification icon with its tip.
  EXPECT_NE(user::SendMessageA(dialog, user::WM_QUERYDRAGICON, 0, 0), 0);
  const auto icons = user::NotifyIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].hwnd, dialog);
  EXPECT_EQ(icons[0].id, 1u);
  EXPECT_EQ(icons[0].callbackMessage, 0x8064u);
  EXPECT_EQ(icons[0].tip, "Open Halvent with doubleclick");
  EXPECT_NE(icons[0].icon, nullptr);

  // The labels for a date and a weekday were emptied by the field refresh.
  EXPECT_EQ(ItemText(dialog, IDC_DATE), "");
  EXPECT_EQ(ItemText(dialog, IDC_WEEKDAY), "");

  // The title bar's close command only hides the window.
  EXPECT_EQ(user::SendMessageA(dialog, user::WM_SYSCOMMAND, user::SC_CLOSE, 0), 0);
  EXPECT_TRUE(user::IsWindow(dialog));
  EXPECT_FALSE(user::IsWindowVisible(dialog));

  // Only a double click on icon 1 shows it, topmost, with the readme hint.
  EXPECT_EQ(user::SendMessageA(dialog, WM_TRAY_NOTIFY, 1, user::WM_LBUTTONUP), 1);
  EXPECT_EQ(user::SendMessageA(dialog, WM_TRAY_NOTIFY, 2, user::WM_LBUTTONDBLCLK), 1);
  EXPECT_FALSE(user::IsWindowVisible(dialog));
  EXPECT_EQ(user::SendMessageA(dialog, WM_TRAY_NOTIFY, 1, user::WM_LBUTTONDBLCLK), 1);
  EXPECT_TRUE(user::IsWindowVisible(dialog));
  EXPECT_NE(user::GetWindowLongPtrA(dialog, user::GWL_EXSTYLE) & user::WS_EX_TOPMOST, 0);
  EXPECT_EQ(ItemText(dialog, IDC_STATIC),
            "For more information about the Varnex please consult the readme file.");

  // The about box, closed from inside its own loop.
  user::SetTimer(helper, 2, 10, CALLBACK_CloseAbout);
  user::SendMessageA(dialog, user::WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  EXPECT_EQ(g_seen.aboutCaption, "About Halvent");
  EXPECT_EQ(g_seen.aboutText, "OK");
  EXPECT_TRUE(user::IsWindow(dialog));
}

// Runs inside the dialog's modal loop, on its first tick of a helper timer.
void CALLBACK_Checks(HWND helper, UINT, UINT_PTR id, DWORD) {
  user::KillTimer(helper, id);
  const HWND dialog = user::FindWindowA("#32770", "Halvent");
  g_seen.dialog = dialog;
  EXPECT_EQ(dialog, g_dialog->GetSafeHwnd());
  if (dialog != nullptr) CheckRunningWindow(dialog, helper);
  // Close Application ends the dialog, whatever the checks found.
  user::SendMessageA(g_dialog->GetSafeHwnd(), user::WM_COMMAND,
                     user::MAKEWPARAM(IDC_CLOSE_APP, user::BN_CLICKED), 0);
}

TEST_F(HalventWindowTest, StartSetsUpTheWindowAndTheEndTakesTheIconAway) {
  // A helper window of this thread runs the checks from the dialog's loop.
  const HWND helper = user::CreateWindowExA(0, "Static", "", 0, 0, 0, 1, 1, user::HWND_MESSAGE,
                                            nullptr, nullptr, nullptr);
  ASSERT_NE(helper, nullptr);
  user::SetTimer(helper, 1, 50, CALLBACK_Checks);
  CHalventDlg dialog;
  g_dialog = &dialog;
  EXPECT_EQ(dialog.DoModal(), user::IDCANCEL);
  ASSERT_NE(g_seen.dialog, nullptr);
  EXPECT_FALSE(user::IsWindow(g_seen.dialog));
  EXPECT_TRUE(user::NotifyIcons().empty());
  user::DestroyWindow(helper);
}

}  // namespace
}  // namespace halvent
