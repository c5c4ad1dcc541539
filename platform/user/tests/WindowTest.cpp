// Windows of one process: creation, destruction order, search, showing,
// placement, text and message boxes.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/user/MessageBoxLog.h"
#include "platform/user/User.h"
#include "platform/user/tests/TestWindows.h"

using namespace user;
using user_test::MakeWindow;

namespace {

// The recorder logs each WM_DESTROY together with whether the child still exists, and each
// WM_NCDESTROY. The expected order is: the parent's WM_DESTROY while the child lives, then the
// child fully destroyed, then the owned popup, and the parent's WM_NCDESTROY last.
TEST(Window, DestroyReachesTheParentWhileItsChildrenExistThenTheChildren) {
  std::vector<std::string> events;
  HWND parent = nullptr;
  HWND child = nullptr;
  HWND owned = nullptr;
  // The name is captured by value. Events and child are captured by reference, so IsWindow(child)
  // sees the handle assigned after the parent was created.
  auto recorder = [&](const char* name) {
    return [&, name](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
      if (msg == WM_DESTROY) {
        events.push_back(std::string(name) +
                         " destroy, child alive=" + (IsWindow(child) ? "yes" : "no"));
      } else if (msg == WM_NCDESTROY) {
        events.push_back(std::string(name) + " ncdestroy");
      }
      return DefWindowProcA(h, msg, wp, lp);
    };
  };
  parent = MakeWindow(recorder("parent"), nullptr, WS_POPUP | WS_VISIBLE, "Parent");
  child = MakeWindow(recorder("child"), parent, WS_CHILD | WS_VISIBLE);
  // A popup given a parent handle is owned rather than a child, and it is still destroyed with its
  // owner.
  owned = MakeWindow(recorder("owned"), parent, WS_POPUP, "Owned");
  ASSERT_NE(child, nullptr);
  ASSERT_NE(owned, nullptr);
  // A timer is still pending when DestroyWindow runs, and destruction is expected to succeed
  // anyway.
  SetTimer(parent, 1, 10, nullptr);

  ASSERT_TRUE(DestroyWindow(parent));
  const std::vector<std::string> expected = {"parent destroy, child alive=yes",
                                             "child destroy, child alive=yes",
                                             "child ncdestroy",
                                             "owned destroy, child alive=no",
                                             "owned ncdestroy",
                                             "parent ncdestroy"};
  EXPECT_EQ(events, expected);
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(owned));
  // A second DestroyWindow on a handle that is already gone fails.
  EXPECT_FALSE(DestroyWindow(parent));
}

// Returning -1 from WM_CREATE makes creation return null, and so does a class name that was never
// registered.
TEST(Window, CreationFailsWhenWmCreateRefusesOrTheClassIsUnknown) {
  HWND refused = MakeWindow([](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    return msg == WM_CREATE ? -1 : DefWindowProcA(h, msg, wp, lp);
  });
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(
      CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
      nullptr);
}

// DestroyWindow called from a thread other than the creator fails and leaves the window alive, so
// the creating thread destroys it afterwards.
TEST(Window, DestroyWindowOfAnotherThreadIsRefused) {
  HWND hwnd = MakeWindow(nullptr);
  BOOL result = TRUE;
  std::thread([&] { result = DestroyWindow(hwnd); }).join();
  EXPECT_FALSE(result);
  EXPECT_TRUE(IsWindow(hwnd));
  DestroyWindow(hwnd);
}

// Three popups and one child share a class. FindWindowA compares class and caption without regard
// to case, and when two windows match it returns the one created later.
TEST(Window, FindWindowTakesTheNewestMatchIgnoringCase) {
  HWND older = MakeWindow(nullptr, nullptr, WS_POPUP, "Halvent", "#32770x");
  HWND newer = MakeWindow(nullptr, nullptr, WS_POPUP, "HALVENT", "#32770x");
  HWND other = MakeWindow(nullptr, nullptr, WS_POPUP, "Quorbit", "#32770x");
  // The child is created last with a matching class and caption, yet no case below returns it, so
  // only top-level windows are searched.
  HWND child = MakeWindow(nullptr, other, WS_CHILD, "Halvent", "#32770x");
  ASSERT_NE(child, nullptr);

  struct Case {
    const char* name;
    const char* cls;
    const char* caption;
    HWND expected;
  };
  // A null argument matches any value. An empty caption is a value of its own and matches none of
  // these windows.
  const Case cases[] = {
      {"class and caption", "#32770X", "halvent", newer},
      {"caption only", nullptr, "Quorbit", other},
      {"class only", "#32770x", nullptr, other},
      {"no such caption", "#32770x", "Telvane", nullptr},
      {"empty caption is a caption", "#32770x", "", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindWindowA(c.cls, c.caption), c.expected) << c.name;
  }
  DestroyWindow(newer);
  // Once the newer match is destroyed, the older one is found.
  EXPECT_EQ(FindWindowA(nullptr, "Halvent"), older);
  DestroyWindow(older);
  DestroyWindow(other);
}

// ShowWindow returns whether the window was visible before the call. WM_SHOWWINDOW is logged only
// on a real change, TRUE on show and FALSE on hide, so minimize and restore add no entries.
TEST(Window, VisibilityFollowsShowWindowAndTheParents) {
  std::vector<WPARAM> shows;
  HWND top = MakeWindow(
      [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == WM_SHOWWINDOW) {
          shows.push_back(wp);
        }
        return DefWindowProcA(h, msg, wp, lp);
      },
      nullptr, WS_POPUP, "Top");
  // WS_VISIBLE on the child is not enough: IsWindowVisible also requires its parent to be visible.
  HWND child = MakeWindow(nullptr, top, WS_CHILD | WS_VISIBLE);
  EXPECT_FALSE(IsWindowVisible(top));
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden

  EXPECT_FALSE(ShowWindow(top, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(ShowWindow(top, SW_SHOW));  // already visible: no second WM_SHOWWINDOW
  EXPECT_TRUE(ShowWindow(top, SW_MINIMIZE));
  EXPECT_TRUE(IsIconic(top));
  EXPECT_TRUE(ShowWindow(top, SW_RESTORE));
  EXPECT_FALSE(IsIconic(top));
  EXPECT_TRUE(ShowWindow(top, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(top));
  EXPECT_EQ(shows, (std::vector<WPARAM>{TRUE, FALSE}));
  DestroyWindow(top);
}

// ShowWindow called on a second thread is carried out on the thread that created the window. That
// thread pumps messages until the window is visible and only then joins the worker.
TEST(Window, ShowWindowFromAnotherThreadRunsOnTheOwner) {
  DWORD showThread = 0;
  HWND top = MakeWindow(
      [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == WM_SHOWWINDOW) {
          showThread = GetCurrentThreadId();
        }
        return DefWindowProcA(h, msg, wp, lp);
      },
      nullptr, WS_POPUP, "Top");
  bool done = false;
  std::thread other([&] {
    ShowWindow(top, SW_SHOW);
    done = true;
  });
  EXPECT_TRUE(user_test::PumpUntil([&] { return IsWindowVisible(top) != FALSE; }));
  other.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(showThread, GetCurrentThreadId());
  DestroyWindow(top);
}

// The child's window rect is in screen coordinates: the parent at (100, 50) plus the child offset
// (10, 20) gives (110, 70), and adding the size 128 by 64 gives (238, 134).
TEST(Window, RectanglesParentsAndIds) {
  user_test::RegisterTestClass();
  HWND top = CreateWindowExA(0, "VarnexTestWindow", "Top", WS_POPUP, 100, 50, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  HWND child = CreateWindowExA(0, "VarnexTestWindow", "", WS_CHILD, 10, 20, 128, 64, top,
                               reinterpret_cast<HMENU>(12000), nullptr, nullptr);
  HWND owned = CreateWindowExA(0, "VarnexTestWindow", "", WS_POPUP, 0, 0, 10, 10, top, nullptr,
                               nullptr, nullptr);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(child, &r));
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.top, 70);
  EXPECT_EQ(r.right, 238);
  EXPECT_EQ(r.bottom, 134);
  // The client rect starts at 0, 0, so its right and bottom equal the 300 by 200 size given at
  // creation.
  ASSERT_TRUE(GetClientRect(top, &r));
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 200);
  EXPECT_EQ(GetDlgItem(top, 12000), child);
  EXPECT_EQ(GetDlgCtrlID(child), 12000);
  EXPECT_EQ(GetParent(child), top);
  EXPECT_EQ(GetParent(owned), top);  // the owner of a top-level window
  EXPECT_EQ(GetParent(top), nullptr);

  // HWND_TOPMOST sets WS_EX_TOPMOST and SWP_SHOWWINDOW makes the window visible, while SWP_NOMOVE
  // with SWP_NOSIZE keeps left at 100 and right at 400.
  ASSERT_TRUE(
      SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW));
  EXPECT_TRUE(GetWindowLongPtrA(top, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(IsWindowVisible(top));
  ASSERT_TRUE(GetWindowRect(top, &r));
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 400);
  // Moving the parent moves the child with it: 5 + 10 = 15 and 6 + 20 = 26.
  ASSERT_TRUE(MoveWindow(top, 5, 6, 271, 178, FALSE));
  ASSERT_TRUE(GetWindowRect(child, &r));
  EXPECT_EQ(r.left, 15);
  EXPECT_EQ(r.top, 26);

  // The desktop window reports a 1920 by 1080 area.
  ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &r));
  EXPECT_EQ(r.right - r.left, 1920);
  EXPECT_EQ(r.bottom - r.top, 1080);
  DestroyWindow(top);
}

// GetWindowTextA copies at most size minus one characters plus a terminator, so a 4-byte buffer
// receives "Hal" and the call returns 3, while the full length is 7.
TEST(Window, TextRoundTripsThroughTheWindowProcedure) {
  HWND hwnd = MakeWindow(nullptr, nullptr, WS_POPUP, "Halvent");
  char buffer[4] = {};
  EXPECT_EQ(GetWindowTextLengthA(hwnd), 7);
  EXPECT_EQ(GetWindowTextA(hwnd, buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "Hal");
  ASSERT_TRUE(SetWindowTextA(hwnd, "Quorbit"));
  // The new text is what FindWindowA searches, again ignoring case.
  EXPECT_EQ(FindWindowA(nullptr, "quorbit"), hwnd);
  char cls[64] = {};
  EXPECT_GT(GetClassNameA(hwnd, cls, sizeof cls), 0);
  // When no class is given, MakeWindow creates the window in this class.
  EXPECT_STREQ(cls, "VarnexTestWindow");
  DestroyWindow(hwnd);
}

// A hidden window that has been invalidated gets no WM_PAINT. Showing it produces exactly one, and
// the count stays at 1 after further pumping, so the default handling of WM_PAINT leaves no
// further paint pending.
TEST(Window, PaintIsGeneratedOnlyForVisibleInvalidWindows) {
  int paints = 0;
  HWND hwnd = MakeWindow(
      [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == WM_PAINT) {
          ++paints;
        }
        return DefWindowProcA(h, msg, wp, lp);
      },
      nullptr, WS_POPUP, "Painted");
  InvalidateRect(hwnd, nullptr, FALSE);
  // A predicate that is never true just pumps messages for the full 30 ms.
  user_test::PumpUntil([] { return false; }, std::chrono::milliseconds(30));
  EXPECT_EQ(paints, 0);  // hidden: nothing is painted
  ShowWindow(hwnd, SW_SHOW);
  user_test::PumpUntil([&] { return paints > 0; }, std::chrono::milliseconds(500));
  EXPECT_EQ(paints, 1);
  user_test::PumpUntil([] { return false; }, std::chrono::milliseconds(30));
  EXPECT_EQ(paints, 1);
  DestroyWindow(hwnd);
}

// MessageBoxA waits for no one: it returns IDOK at once and records its caption and text. The log
// is cleared first, so only this box is in it.
TEST(Window, MessageBoxIsRecordedAndAnswersAtOnce) {
  ClearRecordedMessageBoxes();
  EXPECT_EQ(MessageBoxA(nullptr, "Can't set autostart key in registry!", "Halvent", MB_OK), IDOK);
  const auto boxes = RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Halvent");
  EXPECT_EQ(boxes[0].text, "Can't set autostart key in registry!");
}

}  // namespace
