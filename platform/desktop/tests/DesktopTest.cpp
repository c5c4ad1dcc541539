// The desktop presentation on the toolkit's offscreen platform: windows
// become widgets, input on the widgets becomes the windows' messages, and
// what a window paints reaches its widget.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <functional>
#include <vector>

#include "platform/desktop/internal/Desktop.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/DialogBox.h"
#include "platform/user/User.h"
#include "platform/user/WindowSurface.h"

namespace {

using namespace user;

// One command message that RecordingProc received; tests match on the message and its wParam only,
// never on lParam.
struct Seen {
  UINT msg;
  WPARAM wParam;
};
// Commands gathered for the running test. SetUp empties it, so each test starts with none, and
// some tests empty it again so that commands sent while the dialog was built cannot count.
std::vector<Seen> g_seen;

// Records every WM_COMMAND and WM_SYSCOMMAND and handles none of them: it returns FALSE, so the
// dialog's own handling still runs. It returns TRUE only for WM_INITDIALOG.
INT_PTR RecordingProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND || msg == WM_SYSCOMMAND) {
    g_seen.push_back({msg, wParam});
  }
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// Linear search of g_seen for this exact message and wParam; the order of arrival and repeats do
// not matter.
bool SawCommand(UINT msg, WPARAM wParam) {
  for (const auto& seen : g_seen) {
    if (seen.msg == msg && seen.wParam == wParam) {
      return true;
    }
  }
  return false;
}

class DesktopTest : public ::testing::Test {
 protected:
  // Runs once for the suite, before any test looks up the presentation. The offscreen platform
  // gives the toolkit widgets, pixels and input without a real display.
  static void SetUpTestSuite() {
    setenv("VARNEX_HEADLESS", "0", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }

  void SetUp() override {
    g_seen.clear();
    // Every test reads its widgets through m_desktop, so the assertion ends the test when another
    // presentation is current.
    m_desktop = dynamic_cast<desktop::DesktopPresentation*>(CurrentPresentation());
    ASSERT_NE(m_desktop, nullptr);
  }

  // Destroys the dialog made with MakeDialog. A test that destroys its dialog itself sets m_dialog
  // to null, so the dialog is not destroyed twice.
  void TearDown() override {
    if (m_dialog != nullptr) {
      DestroyWindow(m_dialog);
    }
  }

  // Handles the thread's messages as a dialog program does until `done`.
  bool PumpUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    // The condition is checked before each round, so one that is already true returns at once
    // without dispatching anything. Past the deadline the function returns false instead of
    // asserting, and the caller decides what that means.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
      MSG msg{};
      // Drains every waiting message in each round. While a dialog is open, IsDialogMessageA sees
      // each message first, so keys such as Escape become the dialog's commands, as in a dialog
      // program.
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (m_dialog == nullptr || !IsDialogMessageA(m_dialog, &msg)) {
          DispatchMessageA(&msg);
        }
      }
    }
    return true;
  }

  // A visible, captioned popup at 10,10 that is 100 by 50 dialog units, with RecordingProc as its
  // procedure. It is kept in m_dialog for TearDown; the result is null when creation fails.
  HWND MakeDialog(std::vector<DialogItem> items) {
    DialogTemplate tmpl;
    tmpl.caption = "Test";
    tmpl.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    tmpl.x = 10;
    tmpl.y = 10;
    tmpl.cx = 100;
    tmpl.cy = 50;
    tmpl.items = std::move(items);
    m_dialog = CreateDialogIndirectParamA(nullptr, &tmpl, nullptr, RecordingProc, 0);
    return m_dialog;
  }

  template <typename W>
  W* Widget(HWND hwnd) {
    // Null both when the window has no widget and when its widget is of another class, so an
    // ASSERT_NE on the result also checks the control's widget type.
    return qobject_cast<W*>(m_desktop->WidgetOf(hwnd));
  }

  desktop::DesktopPresentation* m_desktop = nullptr;
  HWND m_dialog = nullptr;
};

// Style for the test controls: shown and in the tab order.
constexpr DWORD kVisible = WS_VISIBLE | WS_TABSTOP;

TEST_F(DesktopTest, DialogAndControlsArePlacedInDialogUnits) {
  const HWND dialog = MakeDialog({{"Button", "&Go", 1001, kVisible, 5, 5, 50, 14}});
  ASSERT_NE(dialog, nullptr);
  QWidget* window = m_desktop->WidgetOf(dialog);
  ASSERT_NE(window, nullptr);
  // The units are those of the font the controls show their text in: a
  // quarter of a letter's average width, an eighth of a line.
  const QFontMetrics metrics(QApplication::font());
  // 52 letters divided by 26 gives twice the average width, and (n + 1) / 2 rounds it. For
  // example, 364 px / 26 = 14, and (14 + 1) / 2 = 7, so four dialog units across are 7 px.
  const int baseX = (metrics.horizontalAdvance(
                         QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                         26 +
                     1) /
                    2;
  // Eight dialog units down are one line height of the application font.
  const int baseY = metrics.height();
  RECT unit{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(dialog, &unit));
  EXPECT_EQ(unit.right, baseX);
  EXPECT_EQ(unit.bottom, baseY);
  // A place and a size travel in one RECT. MapDialogRect scales each field on its own, so right
  // and bottom come out as a width and a height, which is what QRect's four-argument form takes.
  const auto pixels = [&](int x, int y, int cx, int cy) {
    RECT r{x, y, cx, cy};  // a place and a size
    MapDialogRect(dialog, &r);
    return QRect(r.left, r.top, r.right, r.bottom);
  };
  EXPECT_EQ(window->geometry(), pixels(10, 10, 100, 50));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Test");
  auto* button = Widget<QPushButton>(GetDlgItem(dialog, 1001));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->geometry(), pixels(5, 5, 50, 14));
  // The single ampersand is kept in the text, where the push button reads it as the mnemonic.
  EXPECT_EQ(button->text(), "&Go");

  // Model changes reach the widgets.
  SetWindowTextA(dialog, "Renamed");
  ShowWindow(GetDlgItem(dialog, 1001), SW_HIDE);
  EXPECT_EQ(window->windowTitle(), "Renamed");
  // isVisibleTo measures the button against the dialog, which is still shown, so only the button's
  // own hidden state counts.
  EXPECT_FALSE(button->isVisibleTo(window));
  ShowWindow(dialog, SW_HIDE);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(DesktopTest, ClickAndKeysBecomeCommands) {
  const HWND dialog =
      MakeDialog({{"Button", "&Go", 1001, kVisible, 5, 5, 50, 14},
                  {"Button", "Tick", 1002, kVisible | BS_AUTOCHECKBOX, 5, 25, 50, 10}});
  ASSERT_NE(dialog, nullptr);
  auto* button = Widget<QPushButton>(GetDlgItem(dialog, 1001));
  auto* check = Widget<QCheckBox>(GetDlgItem(dialog, 1002));
  ASSERT_NE(button, nullptr);
  ASSERT_NE(check, nullptr);

  // The click reaches RecordingProc only after PumpUntil dispatches the message posted for it.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(PumpUntil([] { return SawCommand(WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED)); }));

  // The check box turns over in the model, and the widget follows it.
  QTest::mouseClick(check, Qt::LeftButton);
  EXPECT_TRUE(PumpUntil([] { return SawCommand(WM_COMMAND, MAKEWPARAM(1002, BN_CLICKED)); }));
  // BS_AUTOCHECKBOX lets the model turn the check over on the click, and the widget's check state
  // is then brought up to the model.
  EXPECT_EQ(IsDlgButtonChecked(dialog, 1002), BST_CHECKED);
  EXPECT_TRUE(check->isChecked());

  // Escape is the cancel command; the close box the system menu's close.
  QTest::keyClick(button, Qt::Key_Escape);
  // Escape pressed on a control reaches the dialog through IsDialogMessageA in PumpUntil and
  // becomes IDCANCEL.
  EXPECT_TRUE(PumpUntil([] { return SawCommand(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)); }));
  // close() acts as the close box would and is expected to arrive as WM_SYSCOMMAND with SC_CLOSE.
  m_desktop->WidgetOf(dialog)->close();
  EXPECT_TRUE(PumpUntil([] { return SawCommand(WM_SYSCOMMAND, SC_CLOSE); }));
}

TEST_F(DesktopTest, MinimisingAndRestoringReachTheModel) {
  const HWND dialog = MakeDialog({});
  ASSERT_NE(dialog, nullptr);
  QWidget* window = m_desktop->WidgetOf(dialog);
  ASSERT_NE(window, nullptr);
  // Reads the WS_MINIMIZE bit of the model's style rather than the widget's state, so it shows
  // that the minimising reached the model.
  const auto minimised = [dialog] {
    return (GetWindowLongPtrA(dialog, GWL_STYLE) & WS_MINIMIZE) != 0;
  };

  // As the window manager's minimise button does it.
  window->setWindowState(Qt::WindowMinimized);
  // The wait needs both the person's command and the model's style, because each arrives on its
  // own.
  EXPECT_TRUE(PumpUntil([&] { return SawCommand(WM_SYSCOMMAND, SC_MINIMIZE) && minimised(); }));
  window->setWindowState(Qt::WindowNoState);
  EXPECT_TRUE(PumpUntil([&] { return SawCommand(WM_SYSCOMMAND, SC_RESTORE) && !minimised(); }));
  EXPECT_TRUE(IsWindowVisible(dialog));

  // The model's own minimising is no command of the person's.
  g_seen.clear();
  ShowWindow(dialog, SW_MINIMIZE);
  // ShowWindow changes the widget at once, without any pumping.
  EXPECT_TRUE(window->isMinimized());
  // Pumps for 100 ms with a condition that is never true, which gives a stray SC_MINIMIZE time to
  // arrive. The false result is expected and ignored.
  PumpUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_FALSE(SawCommand(WM_SYSCOMMAND, SC_MINIMIZE));
}

TEST_F(DesktopTest, TypingChangesTheEditAndNotifies) {
  const HWND dialog = MakeDialog({{"Edit", "", 1003, kVisible, 5, 5, 80, 12}});
  ASSERT_NE(dialog, nullptr);
  auto* edit = Widget<QLineEdit>(GetDlgItem(dialog, 1003));
  ASSERT_NE(edit, nullptr);
  // Emptied so that notifications sent while the edit was created do not count.
  g_seen.clear();

  // 'a', 'b', Backspace and 'c' are four edits, giving the texts a, ab, a and ac, each expected to
  // notify EN_CHANGE once.
  QTest::keyClicks(edit, "ab");
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, "c");
  ASSERT_TRUE(PumpUntil([] {
    int changes = 0;
    for (const auto& seen : g_seen) {
      changes += seen.msg == WM_COMMAND && seen.wParam == MAKEWPARAM(1003, EN_CHANGE) ? 1 : 0;
    }
    return changes == 4;
  }));
  // Sixteen bytes hold "ac" and its terminator.
  char text[16] = {};
  GetDlgItemTextA(dialog, 1003, text, sizeof text);
  EXPECT_STREQ(text, "ac");
  EXPECT_EQ(edit->text(), "ac");
}

// Fills a red square from 10,10 to 29,19 in client coordinates and leaves the rest as erased. The
// brush is deleted before EndPaint, right after its one use. Other messages go to DefWindowProcA.
LRESULT PaintingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd, &paint);
    RECT square{10, 10, 30, 20};
    const HBRUSH red = gdi::CreateSolidBrush(RGB(255, 0, 0));
    gdi::FillRect(dc, &square, red);
    gdi::DeleteObject(red);
    EndPaint(hwnd, &paint);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST_F(DesktopTest, PaintingReachesTheWidget) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PaintingProc;
  wc.lpszClassName = "DesktopTestPainter";
  ASSERT_NE(RegisterClassA(&wc), 0);
  // A top-level popup at 40,50, 64 by 32 pixels.
  const HWND window = CreateWindowExA(0, "DesktopTestPainter", "Painter", WS_POPUP | WS_VISIBLE, 40,
                                      50, 64, 32, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  QWidget* widget = m_desktop->WidgetOf(window);
  ASSERT_NE(widget, nullptr);
  const auto pixel = [widget](int x, int y) { return widget->grab().toImage().pixelColor(x, y); };
  // 15,15 lies inside the square. grab renders the widget, so the pump runs until the painted
  // surface has reached it.
  EXPECT_TRUE(PumpUntil([&] { return pixel(15, 15) == QColor(255, 0, 0); }));
  // Erased with the dialog face around the square.
  EXPECT_EQ(pixel(2, 2), QColor(240, 240, 240));

  // A child paints into a surface of its own, which its widget shows (a
  // hosted control draws its object so).
  const HWND child = CreateWindowExA(0, "DesktopTestPainter", "", WS_CHILD | WS_VISIBLE, 30, 0, 34,
                                     24, window, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  QWidget* childWidget = m_desktop->WidgetOf(child);
  ASSERT_NE(childWidget, nullptr);
  // The child's widget hangs under its parent window's widget.
  EXPECT_EQ(childWidget->parentWidget(), widget);
  const auto childPixel = [childWidget](int x, int y) {
    return childWidget->grab().toImage().pixelColor(x, y);
  };
  // The child is 34 by 24, so its own square again covers 10..29 by 10..19. 29,19 is its last red
  // pixel, 31,19 lies to the right of the square and 29,21 below it.
  EXPECT_TRUE(PumpUntil([&] { return childPixel(29, 19) == QColor(255, 0, 0); }));
  EXPECT_EQ(childPixel(31, 19), QColor(240, 240, 240));
  EXPECT_EQ(childPixel(29, 21), QColor(240, 240, 240));
  DestroyWindow(window);
  // Once the window is destroyed, nothing presents it any more.
  EXPECT_EQ(m_desktop->WidgetOf(window), nullptr);
}

// Fills the 40 by 30 client area grey, then paints two 6 by 6 green corners, at the top left and
// the bottom right.
LRESULT GreenCornersProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd, &paint);
    const HBRUSH green = gdi::CreateSolidBrush(RGB(0, 255, 0));
    const HBRUSH grey = gdi::CreateSolidBrush(RGB(90, 90, 90));
    RECT all{0, 0, 40, 30};
    gdi::FillRect(dc, &all, grey);
    for (const RECT corner : {RECT{0, 0, 6, 6}, RECT{34, 24, 40, 30}}) {
      gdi::FillRect(dc, &corner, green);
    }
    gdi::DeleteObject(green);
    gdi::DeleteObject(grey);
    EndPaint(hwnd, &paint);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// An icon static shows its icon, not its text (the name of the icon, here
// one the program does not have), as soon as the model has one.
TEST_F(DesktopTest, IconStaticShowsItsIcon) {
  // The item's text is taken as the icon's name. The program has no icon by that name, so the
  // static starts with none.
  const HWND dialog = MakeDialog({{"Static", "#7", 1010, SS_ICON | WS_VISIBLE, 5, 5, 20, 20}});
  ASSERT_NE(dialog, nullptr);
  const HWND item = GetDlgItem(dialog, 1010);
  auto* label = Widget<QLabel>(item);
  ASSERT_NE(label, nullptr);
  // STM_GETICON gives 0: the model has no icon, and the label shows neither the name nor a
  // picture.
  EXPECT_EQ(SendMessageA(item, STM_GETICON, 0, 0), 0);
  EXPECT_TRUE(label->text().isEmpty());
  EXPECT_TRUE(label->pixmap().isNull());

  // An 8 by 6 white bitmap with one black pixel at 2,3, wrapped in a handle and passed as the
  // icon, so the label's pixmap can be checked pixel by pixel.
  auto picture = gdi::Bitmap::Create(8, 6, 1);
  ASSERT_TRUE(picture);
  picture->Fill(RGB(255, 255, 255));
  picture->SetPixel(2, 3, RGB(0, 0, 0));
  const auto icon = reinterpret_cast<HICON>(gdi::CreateBitmapHandle(std::move(*picture)));
  // STM_SETICON answers with the earlier icon, here none, and STM_GETIMAGE hands back the very
  // handle that was set.
  EXPECT_EQ(SendMessageA(item, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0), 0);
  EXPECT_EQ(SendMessageA(item, STM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(icon));
  // The label is read right after SendMessageA, with no pump in between: the model's icon reaches
  // the widget at once.
  const QImage shown = label->pixmap().toImage();
  ASSERT_EQ(shown.size(), QSize(8, 6));
  EXPECT_EQ(shown.pixelColor(2, 3), QColor(0, 0, 0));
  EXPECT_EQ(shown.pixelColor(3, 3), QColor(255, 255, 255));
  // The dialog goes before its icon is deleted, and m_dialog is cleared so that TearDown does not
  // destroy the dialog again.
  DestroyWindow(dialog);
  m_dialog = nullptr;
  gdi::DeleteObject(reinterpret_cast<HGDIOBJ>(icon));
}

TEST_F(DesktopTest, ColourKeyCutsTheWindowsShape) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = GreenCornersProc;
  wc.lpszClassName = "DesktopTestCorners";
  ASSERT_NE(RegisterClassA(&wc), 0);
  // Created hidden and layered, so the key is set before the window is first shown.
  const HWND window = CreateWindowExA(WS_EX_LAYERED, "DesktopTestCorners", "", WS_POPUP, 10, 10, 40,
                                      30, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Pure green is the key: pixels painted in it are left out of the widget's mask.
  ASSERT_TRUE(SetLayeredWindowAttributes(window, RGB(0, 255, 0), 0, LWA_COLORKEY));
  ShowWindow(window, SW_SHOW);
  QWidget* widget = m_desktop->WidgetOf(window);
  ASSERT_NE(widget, nullptr);
  // Once painted, the green corners are cut away.
  ASSERT_TRUE(PumpUntil(
      [&] { return !widget->mask().isEmpty() && !widget->mask().contains(QPoint(2, 2)); }));
  const QRegion shape = widget->mask();
  // 2,2 and 37,27 lie in the green corners (0..5 by 0..5 and 34..39 by 24..29). 20,15 and 7,2 are
  // grey; 7,2 is just to the right of the top-left corner.
  EXPECT_FALSE(shape.contains(QPoint(2, 2)));
  EXPECT_FALSE(shape.contains(QPoint(37, 27)));
  EXPECT_TRUE(shape.contains(QPoint(20, 15)));
  EXPECT_TRUE(shape.contains(QPoint(7, 2)));
  // Without the key the whole window is there again.
  SetLayeredWindowAttributes(window, 0, 255, 0);
  EXPECT_TRUE(widget->mask().isEmpty());
  DestroyWindow(window);
}

TEST_F(DesktopTest, MessageBoxIsModalWhileTheThreadGoesOn) {
  const HWND dialog = MakeDialog({});
  ASSERT_NE(dialog, nullptr);
  // A timer of the dialog still fires while the box waits, and answers it.
  static int answered = 0;
  answered = 0;
  // Looks among the top-level widgets for the shown modal box with this text and title. It then
  // kills the timer so that it answers only once, and clicks No.
  const UINT_PTR timer = SetTimer(dialog, 7, 50, [](HWND hwnd, UINT, UINT_PTR id, DWORD) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box != nullptr && box->isVisible() && box->isModal() && box->text() == "Really?" &&
          box->windowTitle() == "Question") {
        KillTimer(hwnd, id);
        ++answered;
        box->button(QMessageBox::No)->click();
        return;
      }
    }
  });
  // SetTimer with a window hands back the id it was given.
  ASSERT_EQ(timer, 7u);
  // MessageBoxA returns only once the box is answered, and only the dialog's timer answers it. So
  // the thread's messages must go on being handled while the box is up.
  EXPECT_EQ(MessageBoxA(dialog, "Really?", "Question", MB_YESNO), IDNO);
  EXPECT_EQ(answered, 1);
  // The owner is enabled again once the box is gone.
  EXPECT_TRUE(IsWindowEnabled(dialog));
}

}  // namespace
