// The built-in controls: sorted list boxes, edit boxes, check boxes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user/DataExchange.h"
#include "platform/user/DialogBox.h"
#include "platform/user/User.h"
#include "platform/user/tests/TestWindows.h"

using namespace user;

namespace {

// A parent window that records the notifications of its controls.
struct Parent {
  // Each WM_COMMAND is recorded in arrival order as the control id from the low word and the
  // notification code from the high word of wParam.
  std::vector<std::pair<int, int>> notes;  // (id, code)
  // Members initialise in declaration order, so notes already exists when MakeWindow runs; the
  // handler captures this and writes to notes for any WM_COMMAND it receives.
  HWND hwnd = user_test::MakeWindow(
      [this](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == WM_COMMAND) {
          notes.emplace_back(LOWORD(wp), HIWORD(wp));
          return 0;
        }
        return DefWindowProcA(h, msg, wp, lp);
      },
      nullptr, WS_POPUP, "Parent");
  // Destroying the parent also destroys the child controls created by Child.
  ~Parent() { DestroyWindow(hwnd); }
  // The control id travels in the menu parameter, as Win32 does for child windows; every child is
  // 50×20 at the origin and visible.
  HWND Child(const char* cls, DWORD style, int id, const char* text = "") {
    return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 50, 20, hwnd,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr,
                           nullptr);
  }
};

// Reads each item through LB_GETTEXTLEN and LB_GETTEXT into a buffer one byte longer than the
// length for the terminator; the string text only sizes that buffer.
std::vector<std::string> Items(HWND list) {
  std::vector<std::string> items;
  const auto count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::string text(static_cast<std::size_t>(SendMessageA(list, LB_GETTEXTLEN, i, 0)), '\0');
    std::vector<char> buffer(text.size() + 1);
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer.data()));
    items.emplace_back(buffer.data());
  }
  return items;
}

// Returns the index where the item was placed, or an error code, which the collation test checks
// with EXPECT_GE.
LRESULT Add(HWND list, const char* text) {
  return SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

TEST(ListBox, SortedListKeepsACaseInsensitiveOrder) {
  Parent parent;
  HWND list = parent.Child("ListBox", LBS_SORT | LBS_HASSTRINGS, 1001);
  for (const char* name : {"beta", "Alpha", "gamma.mp3", "alpha2", "ALPHA", "Beta"}) {
    Add(list, name);
  }
  // Names are compared ignoring case, and names equal apart from case keep the order they were
  // added in: Alpha came before ALPHA, beta before Beta.
  EXPECT_EQ(Items(list),
            (std::vector<std::string>{"Alpha", "ALPHA", "alpha2", "beta", "Beta", "gamma.mp3"}));
  // An exact search also ignores case and finds gamma.mp3 at index 5; a prefix alone, gamma, is
  // not an exact match and gives LB_ERR.
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>("GAMMA.MP3")),
            5);
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>("gamma")),
            LB_ERR);
  // The selection stays on its item while others are added before it.
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 3, 0), 3);
  // aardvark sorts to index 0, pushing the selected beta from 3 to 4, so the selection follows its
  // item rather than its index.
  Add(list, "aardvark");
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 4);
  // An index past the end fails and also clears the selection, as the next check shows.
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 99, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
  // With no items, asking for the length of item 0 fails with LB_ERR.
  EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 0, 0), LB_ERR);
  EXPECT_TRUE(parent.notes.empty());  // the program's own changes notify nothing
}

TEST(ListBox, SortedListFollowsTheCollationNotTheBytes) {
  Parent parent;
  HWND list = parent.Child("ListBox", LBS_SORT | LBS_HASSTRINGS, 1001);
  // UTF-8 names: an accent sorts beside its letter, and case alone keeps
  // the order the names were added in.
  for (const char* name : {"eclair", "\xC3\xA9\x63ho", "Echo", "zulu", "echo"}) {
    Add(list, name);
  }
  EXPECT_EQ(Items(list),
            (std::vector<std::string>{"Echo", "echo", "\xC3\xA9\x63ho", "eclair", "zulu"}));
  // A name that is not UTF-8 still finds a place.
  EXPECT_GE(Add(list, "\xFF\xFE"), 0);
  // The count of 6 shows the non-UTF-8 name was stored rather than refused.
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 6);
}

// Four EN_CHANGE notes come from 1007: the SetWindowText, the typed x and two backspaces
// (character 8), leaving /musi; the read-only multi-line box adds none.
TEST(Edit, SingleLineEditsReportEveryChangeMultiLineOnlyTyping) {
  Parent parent;
  HWND edit = parent.Child("Edit", ES_AUTOHSCROLL, 1007);
  HWND readme = parent.Child("Edit", ES_MULTILINE | ES_READONLY, 12004);
  SetWindowTextA(edit, "/music");
  SetWindowTextA(readme, "Read me\r\n");
  SendMessageA(edit, WM_CHAR, 'x', 0);
  SendMessageA(edit, WM_CHAR, 8, 0);
  SendMessageA(edit, WM_CHAR, 8, 0);
  SendMessageA(readme, WM_CHAR, 'x', 0);  // read-only
  char text[32] = {};
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "/musi");
  const std::vector<std::pair<int, int>> expected(4, {1007, EN_CHANGE});
  EXPECT_EQ(parent.notes, expected);

  // Field exchange writes an edit box only when its text differs.
  parent.notes.clear();
  // Exchange with false writes value into the control; the text already equals /musi, so nothing
  // is written and nothing is notified.
  std::string value = "/musi";
  DataExchange(parent.hwnd, false).Text(1007, value);
  EXPECT_TRUE(parent.notes.empty());
  value = "/music/rock";
  DataExchange(parent.hwnd, false).Text(1007, value);
  // Different text is written once, giving exactly one EN_CHANGE.
  EXPECT_EQ(parent.notes.size(), 1u);
}

TEST(Button, AutomaticCheckBoxTurnsOverAndDisabledButtonsStayQuiet) {
  Parent parent;
  HWND box = parent.Child("Button", BS_AUTOCHECKBOX, 1008, "Start with Windows");
  HWND button = parent.Child("Button", BS_PUSHBUTTON, 1004, "Set as default application");
  // Each BM_CLICK on an automatic check box flips its state and sends BN_CLICKED to the parent.
  SendMessageA(box, BM_CLICK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(parent.hwnd, 1008), BST_CHECKED);
  BOOL checked = FALSE;
  // Exchange with true reads the check state into the BOOL.
  DataExchange(parent.hwnd, true).Check(1008, checked);
  EXPECT_TRUE(checked);
  SendMessageA(box, BM_CLICK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(parent.hwnd, 1008), BST_UNCHECKED);
  // A click on a disabled button sends nothing: the expected list holds only one 1004 entry, from
  // the click after it is enabled again.
  EnableWindow(button, FALSE);
  SendMessageA(button, BM_CLICK, 0, 0);
  EnableWindow(button, TRUE);
  SendMessageA(button, BM_CLICK, 0, 0);
  const std::vector<std::pair<int, int>> expected = {
      {1008, BN_CLICKED}, {1008, BN_CLICKED}, {1004, BN_CLICKED}};
  EXPECT_EQ(parent.notes, expected);
}

}  // namespace
