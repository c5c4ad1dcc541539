// Dialogs: modal and modeless runs, the ways they end, the default dialog
// behaviour, field exchange and the system menu.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "platform/user/Dialog.h"
#include "platform/user/MessageBoxLog.h"
#include "platform/user/User.h"
#include "platform/user/WindowDirectory.h"
#include "platform/user/tests/Peer.h"
#include "testing/TestEnv.h"

using namespace user;

namespace {

// A picker-like dialog: a sorted list, five buttons, an integer field.
DialogTemplate PickerTemplate(DWORD extraStyle = 0) {
  // Item fields are class, text, id, style, x, y, cx, cy in dialog units; the list box is disabled
  // and not visible, so the first tab stop is the Up button, and the static label has id -1.
  return DialogTemplate{
      .caption = "Picker",
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | extraStyle,
      .cx = 183,
      .cy = 127,
      .items = {
          {"ListBox", "", 1001, LBS_SORT | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_DISABLED, 7,
           7, 80, 40},
          {"Button", "&Up", 1002, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 121, 7, 26, 14},
          {"Button", "&OK", 1004, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 121, 26, 25, 14},
          {"Static", "&Max rows", -1, SS_LEFT | WS_VISIBLE, 92, 78, 30, 8},
          {"Edit", "", 1008, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 126, 76, 50, 13},
          {"Button", "Autostart", 1009, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 1, 69, 82, 10},
      }};
}

class PickerDialog : public Dialog {
 public:
  explicit PickerDialog(DWORD extraStyle = 0) : Dialog(PickerTemplate(extraStyle)) {}

  // Starts at 4 and changes only when a read through DoDataExchange succeeds, which the tests use
  // to tell accepted input from refused input.
  int maxRows = 4;
  BOOL autostart = FALSE;
  // Ids of commands whose high word equals BN_CLICKED, in order; a close request arrives as
  // IDCANCEL with a zero high word and is recorded too.
  std::vector<int> commands;
  bool destroyed = false;
  std::function<void(PickerDialog&)> onInit;

 protected:
  // The hook runs after the base handling; returning TRUE lets the dialog give focus to its first
  // tab stop, the Up button.
  BOOL OnInitDialog() override {
    Dialog::OnInitDialog();
    if (onInit) {
      onInit(*this);
    }
    return TRUE;
  }
  void DoDataExchange(DataExchange& dx) override {
    // The range is 2 to 8; text that is not an integer or falls outside the range fails the
    // exchange with a message box and leaves maxRows as it was.
    dx.Int(1008, maxRows, 2, 8);
    dx.Check(1009, autostart);
  }
  // Every click is recorded before dispatch; 1002 ends the run with 1002 as DoModal's result, and
  // other ids go to the base, which handles IDOK and IDCANCEL.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (HIWORD(wParam) == BN_CLICKED) {
      commands.push_back(LOWORD(wParam));
    }
    if (LOWORD(wParam) == 1002) {
      EndDialog(1002);
      return TRUE;
    }
    return Dialog::OnCommand(wParam, lParam);
  }
  // Sets destroyed on WM_DESTROY so tests can check that ending a modal dialog also destroys its
  // window.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_DESTROY) {
      destroyed = true;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
  }
};

// Runs `steps` on the dialog's thread from inside its modal loop.
void PostSteps(PickerDialog& dialog, const std::function<void(HWND)>& steps) {
  // Copies the steps into a heap std::function whose pointer is posted in lParam of WM_APP + 1;
  // only StepDialog takes that message, runs the steps and deletes the copy, so this suits
  // StepDialog alone.
  dialog.onInit = [steps](PickerDialog& d) {
    // The steps run once the modal loop takes messages.
    PostMessageA(d.GetSafeHwnd(), WM_APP + 1, 0,
                 reinterpret_cast<LPARAM>(new std::function<void(HWND)>(steps)));
  };
}

class StepDialog : public PickerDialog {
 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_APP + 1) {
      // Takes ownership of the pointer posted by PostSteps and frees it after the steps have run.
      auto* steps = reinterpret_cast<std::function<void(HWND)>*>(lParam);
      (*steps)(GetSafeHwnd());
      delete steps;
      return 0;
    }
    return PickerDialog::WindowProc(msg, wParam, lParam);
  }
};

TEST(Dialog, ModalDialogEndsThroughEndDialogAndIsDestroyed) {
  StepDialog dialog;
  HWND seen = nullptr;
  PostSteps(dialog, [&](HWND hwnd) {
    seen = hwnd;
    EXPECT_TRUE(IsWindowVisible(hwnd));  // a modal dialog is shown
    // Clicking 1002 reaches OnCommand, whose EndDialog(1002) becomes DoModal's result.
    EXPECT_TRUE(directory::ClickControl(hwnd, 1002));
  });
  EXPECT_EQ(dialog.DoModal(), 1002);
  // Once DoModal returns the window is destroyed and the object's handle is cleared.
  EXPECT_TRUE(dialog.destroyed);
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

TEST(Dialog, ModalDialogEndsThroughACloseRequestFromAnotherThread) {
  StepDialog dialog;
  std::thread closer;
  PostSteps(dialog, [&](HWND hwnd) {
    // SendMessageA on the other thread blocks until the dialog thread handles WM_CLOSE inside its
    // modal loop; the default close becomes an IDCANCEL command, which ends the dialog.
    closer = std::thread([hwnd] { SendMessageA(hwnd, WM_CLOSE, 0, 0); });
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // The closer is joined only after DoModal returns, since its send cannot finish before the
  // dialog has handled the request.
  closer.join();
  EXPECT_EQ(dialog.commands, std::vector<int>{IDCANCEL});
}

TEST(Dialog, ModalDialogEndsThroughACloseRequestFromAnotherProcess) {
  StepDialog dialog;
  const auto go = testing_env::MakeDir("go") / "go";
  std::ofstream(go).put('1');
  std::unique_ptr<user_test::Peer> peer;
  PostSteps(dialog, [&](HWND) {
    // The peer waits for the go file, already holding 1, then sends WM_CLOSE to the window found
    // by class #32770 and caption picker; the lowercase caption still matches because window
    // search ignores case.
    peer = std::make_unique<user_test::Peer>(std::vector<std::string>{
        "PeerClass", "Closer", "--go", go.string(), "--close-other", "#32770", "picker"});
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // peer is set by the steps, which run inside the modal loop before DoModal returns.
  ASSERT_TRUE(peer);
  // The peer keeps its own window after sending; closing it lets the process exit with 0.
  SendMessageA(FindWindowA("PeerClass", "Closer"), WM_CLOSE, 0, 0);
  EXPECT_EQ(peer->Wait(), 0);
}

TEST(Dialog, EnterChecksTheFieldsAndEscapeCancels) {
  // Message boxes from field checks take the application title as their caption, checked below.
  SetApplicationTitle("Picker");
  ClearRecordedMessageBoxes();
  StepDialog dialog;
  PostSteps(dialog, [&](HWND hwnd) {
    // The focus starts on the first tab stop, a push button, which Enter
    // would click; in the edit box Enter is the OK command.
    EXPECT_EQ(GetFocus(), GetDlgItem(hwnd, 1002));
    SetFocus(GetDlgItem(hwnd, 1008));
    SetDlgItemTextA(hwnd, 1008, "12");
    // 12 is above the maximum of 8, so the exchange fails: a message box is recorded, the dialog
    // stays open and focus goes back to the edit box.
    SendMessageA(hwnd, WM_KEYDOWN, VK_RETURN, 0);  // refused: out of range
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(dialog.maxRows, 4);
    EXPECT_EQ(GetFocus(), GetDlgItem(hwnd, 1008));
    // Spaces around the number are accepted, so 6 passes and Enter ends the dialog with IDOK.
    SetDlgItemTextA(hwnd, 1008, " 6 ");
    SendMessageA(hwnd, WM_KEYDOWN, VK_RETURN, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.maxRows, 6);
  // Only the refused 12 produced a message box; the accepted 6 produced none.
  const auto boxes = RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Picker");
  EXPECT_EQ(boxes[0].text, "Enter an integer between 2 and 8.");

  StepDialog escaped;
  PostSteps(escaped, [](HWND hwnd) { PostMessageA(hwnd, WM_KEYDOWN, VK_ESCAPE, 0); });
  EXPECT_EQ(escaped.DoModal(), IDCANCEL);
}

TEST(Dialog, EnterOnAFocusedPushButtonClicksIt) {
  StepDialog dialog;
  PostSteps(dialog, [](HWND hwnd) {
    SetFocus(GetDlgItem(hwnd, 1002));
    // The Enter key is posted to the focused push button itself, which clicks it, and the click
    // ends the dialog with 1002.
    PostMessageA(GetDlgItem(hwnd, 1002), WM_KEYDOWN, VK_RETURN, 0);
  });
  EXPECT_EQ(dialog.DoModal(), 1002);
}

TEST(Dialog, MnemonicsClickTheirButtons) {
  StepDialog dialog;
  // A lowercase u matches the mnemonic of &Up, so the system character clicks that button.
  PostSteps(dialog, [](HWND hwnd) { PostMessageA(hwnd, WM_SYSCHAR, 'u', 0); });
  EXPECT_EQ(dialog.DoModal(), 1002);
}

// Checks UpdateData(true) directly on a visible modeless dialog; once +8 is accepted, every
// refused case leaves maxRows at 8 because a failed read does not touch the field.
TEST(Dialog, IntegerFieldChecks) {
  ClearRecordedMessageBoxes();
  PickerDialog dialog(WS_VISIBLE);
  ASSERT_TRUE(dialog.Create());
  HWND hwnd = dialog.GetSafeHwnd();
  struct Case {
    const char* text;
    bool accepted;
    int value;
    const char* message;
  };
  const Case cases[] = {
      {"5", true, 5, nullptr},
      {" 3 ", true, 3, nullptr},
      {"+8", true, 8, nullptr},
      {"", false, 8, "Enter an integer."},
      {"abc", false, 8, "Enter an integer."},
      {"4x", false, 8, "Enter an integer."},
      {"99999999999", false, 8, "Enter an integer."},
      {"9", false, 8, "Enter an integer between 2 and 8."},
      {"-3", false, 8, "Enter an integer between 2 and 8."},
      {"0", false, 8, "Enter an integer between 2 and 8."},
  };
  for (const auto& c : cases) {
    ClearRecordedMessageBoxes();
    SetDlgItemTextA(hwnd, 1008, c.text);
    EXPECT_EQ(dialog.UpdateData(true), c.accepted) << c.text;
    EXPECT_EQ(dialog.maxRows, c.value) << c.text;
    const auto boxes = RecordedMessageBoxes();
    if (c.message == nullptr) {
      EXPECT_TRUE(boxes.empty()) << c.text;
    } else {
      ASSERT_EQ(boxes.size(), 1u) << c.text;
      EXPECT_EQ(boxes[0].text, c.message) << c.text;
    }
  }
  // Writing the fields puts the accepted value back into the edit box.
  ASSERT_TRUE(dialog.UpdateData(false));
  char text[16] = {};
  GetDlgItemTextA(hwnd, 1008, text, sizeof text);
  EXPECT_STREQ(text, "8");
}

TEST(Dialog, ModelessDialogIsHiddenByACloseRequest) {
  PickerDialog dialog(WS_VISIBLE);
  ASSERT_TRUE(dialog.Create());
  HWND hwnd = dialog.GetSafeHwnd();
  EXPECT_TRUE(IsWindowVisible(hwnd));
  // Without a modal loop the default close hides the dialog instead of destroying it; the queue is
  // pumped by hand so the resulting IDCANCEL reaches OnCommand.
  SendMessageA(hwnd, WM_CLOSE, 0, 0);
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageA(&msg);
  }
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_EQ(dialog.commands, std::vector<int>{IDCANCEL});
  ShowWindow(hwnd, SW_SHOW);  // it can be shown again
  EXPECT_TRUE(IsWindowVisible(hwnd));
}

TEST(Dialog, SizesInDialogUnitsAndTheSystemMenu) {
  PickerDialog dialog;
  ASSERT_TRUE(dialog.Create());
  HWND hwnd = dialog.GetSafeHwnd();
  EXPECT_FALSE(IsWindowVisible(hwnd));  // the template is not visible
  RECT r{};
  ASSERT_TRUE(GetWindowRect(hwnd, &r));
  // 183×127 units give 275×206 at 1.5 pixels per horizontal unit and 1.625 per vertical unit,
  // rounded: 183×1.5=274.5→275, 127×1.625≈206.4→206; the same factors give the list's 120×65.
  EXPECT_EQ(r.right - r.left, 275);
  EXPECT_EQ(r.bottom - r.top, 206);
  ASSERT_TRUE(GetWindowRect(GetDlgItem(hwnd, 1001), &r));
  EXPECT_EQ(r.right - r.left, 120);  // 80 × 40 units
  EXPECT_EQ(r.bottom - r.top, 65);

  HMENU menu = GetSystemMenu(hwnd, FALSE);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(AppendMenuA(menu, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuA(menu, MF_STRING, 0x10, "&About Picker..."));
  // The system menu starts with no items of its own here, so the separator and the string make a
  // count of 2, with the string at position 1.
  EXPECT_EQ(GetMenuItemCount(menu), 2);
  EXPECT_EQ(GetMenuItemID(menu, 1), 0x10u);
  char text[32] = {};
  GetMenuStringA(menu, 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&About Picker...");

  // The close command of the system menu becomes a close request.
  SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageA(&msg);
  }
  EXPECT_EQ(dialog.commands, std::vector<int>{IDCANCEL});
}

// One control that cannot be made fails the whole dialog: DoModal returns -1, Create returns
// false, and no #32770 window named Picker is left behind.
TEST(Dialog, ADialogWhoseControlCannotBeMadeIsNotCreated) {
  DialogTemplate broken = PickerTemplate();
  broken.items.push_back({"NoSuchControl", "", 2000, WS_VISIBLE, 0, 0, 10, 10});
  Dialog modal(broken);
  EXPECT_EQ(modal.DoModal(), -1);
  Dialog modeless(broken);
  EXPECT_FALSE(modeless.Create());
  EXPECT_EQ(FindWindowA("#32770", "Picker"), nullptr);
}

}  // namespace
