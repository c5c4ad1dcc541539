// Every dialog template of the suite, shown on a private X server in the
// desktop's font: each static text and each button shows its text whole,
// wrapped as the toolkit draws it, inside the control the template gives it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "apps/halvent/HalventResources.h"
#include "apps/quorbit/QuorbitResources.h"
#include "arbiter/internal/VarnexXResources.h"
#include "platform/com/PropertyPages.h"
#include "platform/desktop/internal/Desktop.h"
#include "platform/user/DialogBox.h"
#include "platform/user/EventLoop.h"
#include "platform/user/PropertyFrame.h"
#include "platform/user/User.h"
#include "plugins/sonvirahelper/internal/SonviraResources.h"
#include "testing/XServer.h"

namespace {

using namespace user;
using namespace std::chrono_literals;

// Each round calls PollWithMessages with no descriptors and a 10 ms timeout until the condition
// holds. The result is false once the timeout has passed.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    PollWithMessages(nullptr, 0, 10);
  }
  return true;
}

// For example: "OK" needs 30 x 17 px, has 24 x 17.
std::string Describe(const QString& text, QSize need, QSize room) {
  return "\"" + text.toStdString() + "\" needs " + std::to_string(need.width()) + " x " +
         std::to_string(need.height()) + " px, has " + std::to_string(room.width()) + " x " +
         std::to_string(room.height());
}

// Empty when the control shows its text whole; else what is cut. The room
// is the rectangle the style draws the text in, the need the text's extent
// there (a static's text wrapped between words, as the label draws it).
std::string Cut(const QWidget* control) {
  QRect room;
  QSize need;
  QString text;
  // For a button, the room is the style's contents rectangle: the push button one for push buttons
  // and the check box one for every other button.
  if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
    text = button->text();
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = button->rect();
    option.text = text;
    const auto* push = qobject_cast<const QPushButton*>(button);
    // A default push button gets the default feature, which can change the contents rectangle that
    // the style reports.
    if (push != nullptr && push->isDefault()) {
      option.features |= QStyleOptionButton::DefaultButton;
    }
    room = button->style()->subElementRect(
        push != nullptr ? QStyle::SE_PushButtonContents : QStyle::SE_CheckBoxContents, &option,
        button);
    // TextShowMnemonic measures a single "&" as a mnemonic mark rather than as a drawn character.
    need = button->fontMetrics().size(Qt::TextShowMnemonic, text);
  } else if (const auto* label = qobject_cast<const QLabel*>(control)) {
    text = label->text();
    room = label->contentsRect();
    // A wrapping label's text is laid out at the room's width, so text that does not fit shows
    // mostly as too much height.
    const int wrap = label->wordWrap() ? Qt::TextWordWrap : 0;
    need = label->fontMetrics()
               .boundingRect(room, static_cast<int>(label->alignment()) | wrap, text)
               .size();
  }
  // Empty text counts as whole. This covers widgets that are neither buttons nor labels, whose
  // text stays empty.
  if (text.isEmpty() || (need.width() <= room.width() && need.height() <= room.height())) {
    return {};
  }
  return Describe(text, need, room.size());
}

// The texts of a shown window's controls that are cut, each with the name
// of what shows it.
std::vector<std::string> CutTexts(HWND window, const std::string& name) {
  auto* desktop = dynamic_cast<desktop::DesktopPresentation*>(CurrentPresentation());
  std::vector<std::string> cut;
  const QWidget* widget = desktop != nullptr ? desktop->WidgetOf(window) : nullptr;
  // A window without a widget yields one line rather than an empty list, so it fails the test
  // instead of passing it.
  if (widget == nullptr) {
    return {name + ": not presented"};
  }
  // findChildren searches all descendants, so controls inside nested dialogs are checked too;
  // controls hidden within the window are skipped.
  for (const QWidget* control : widget->findChildren<QWidget*>()) {
    if (control->isVisibleTo(widget)) {
      if (std::string what = Cut(control); !what.empty()) {
        cut.push_back(std::string(name).append(": ").append(what));
      }
    }
  }
  return cut;
}

// The template without the controls that host component objects: they
// carry no text, and the walk needs no registered servers.
DialogTemplate WithoutHostedControls(const DialogTemplate& tmpl) {
  DialogTemplate copy = tmpl;
  // Keeps only button, static, edit and listbox items, compared without case; every other class is
  // dropped.
  std::erase_if(copy.items, [](const DialogItem& item) {
    const std::string cls = QString::fromStdString(item.className).toLower().toStdString();
    return cls != "button" && cls != "static" && cls != "edit" && cls != "listbox";
  });
  return copy;
}

// Handles nothing; it returns TRUE only for WM_INITDIALOG.
INT_PTR QuietProc(HWND, UINT msg, WPARAM, LPARAM) {
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

class DialogTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test needs its private X server running and the desktop presentation current.
    ASSERT_TRUE(m_x.Running());
    ASSERT_NE(dynamic_cast<desktop::DesktopPresentation*>(CurrentPresentation()), nullptr);
  }

  // Shows the template (a child template inside a window of its own) and
  // gathers its cut texts.
  std::vector<std::string> ShowAndCheck(const std::string& name, const DialogTemplate* tmpl) {
    // A missing template becomes one failure line instead of a crash.
    if (tmpl == nullptr) {
      return {name + ": no template"};
    }
    DialogTemplate shown = WithoutHostedControls(*tmpl);
    HWND parent = nullptr;
    // A child template needs a parent, so a 600 by 300 popup of class #32770 is made to hold it.
    if ((shown.style & WS_CHILD) != 0) {
      parent = CreateWindowExA(0, "#32770", name.c_str(), WS_POPUP | WS_CAPTION, 0, 0, 600, 300,
                               nullptr, nullptr, nullptr, nullptr);
    }
    // Only the copy is made visible, so the template itself stays as it was.
    shown.style |= WS_VISIBLE;
    const HWND dialog = CreateDialogIndirectParamA(nullptr, &shown, parent, QuietProc, 0);
    if (dialog == nullptr) {
      DestroyWindow(parent);
      return {name + ": cannot be created"};
    }
    ShowWindow(parent != nullptr ? parent : dialog, SW_SHOW);
    auto* desktop = dynamic_cast<desktop::DesktopPresentation*>(CurrentPresentation());
    // The wait's result is ignored. A window whose widget never appears is reported by CutTexts as
    // not presented.
    PumpUntil([&] {
      const QWidget* widget = desktop->WidgetOf(dialog);
      return widget != nullptr && widget->isVisible();
    });
    std::vector<std::string> cut = CutTexts(dialog, name);
    // Only the top window is destroyed; the child dialog, being its child, goes with it.
    DestroyWindow(parent != nullptr ? parent : dialog);
    return cut;
  }

  testing_env::XServer m_x;
};

// Joins the failures one per line for the expectation's message.
std::string Lines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) {
    all += line + "\n";
  }
  return all;
}

TEST_F(DialogTextTest, EveryTemplateShowsItsTextsWhole) {
  const struct {
    const char* name;
    const DialogTemplate* tmpl;
  } templates[] = {
      {"Halvent", halvent::FindProgramDialog(halvent::IDD_HALVENT_DIALOG)},
      {"About Halvent", halvent::FindProgramDialog(halvent::IDD_ABOUTBOX)},
      {"Quorbit", quorbit::FindProgramDialog(quorbit::IDD_QUORBIT_DIALOG)},
      {"About Quorbit", quorbit::FindProgramDialog(quorbit::IDD_ABOUTBOX)},
      {"About VarnexX Control", arbiter::FindModuleDialog(arbiter::IDD_ABOUTBOX_VARNEXX)},
      {"VarnexX property page", arbiter::FindModuleDialog(arbiter::IDD_PROPPAGE_VARNEXX)},
      {"Sonvira virtual LCD", sonvira::FindLibraryDialog(sonvira::IDD_VIRTUAL_LCD)},
      {"Sonvira info screen", sonvira::FindLibraryDialog(sonvira::IDD_INFOSCREEN)},
  };
  std::vector<std::string> cut;
  // The failures of all templates are gathered before the one expectation, so a run reports every
  // cut text together.
  for (const auto& shown : templates) {
    for (std::string& line : ShowAndCheck(shown.name, shown.tmpl)) {
      cut.push_back(std::move(line));
    }
  }
  EXPECT_TRUE(cut.empty()) << Lines(cut);
}

// A page that shows the arbitration control's page template in the frame,
// and, once the frame is on the screen, checks the frame with it and closes
// it.
class TemplatePage final : public com::Object<TemplatePage, com::IPropertyPage> {
 public:
  HRESULT SetPageSite(com::IPropertyPageSite*) override { return com::S_OK; }
  // Creates the page from the template on the frame's page area and remembers the frame. It then
  // starts a 50 ms timer on the page, whose callback checks the frame once the frame is shown.
  HRESULT Activate(HWND parent, const RECT* rect, BOOL) override {
    m_window = CreateDialogIndirectParamA(
        nullptr, arbiter::FindModuleDialog(arbiter::IDD_PROPPAGE_VARNEXX), parent, QuietProc, 0);
    if (m_window == nullptr) {
      return com::E_FAIL;
    }
    // rect holds corners, while MoveWindow takes a width and a height.
    MoveWindow(m_window, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
               TRUE);
    s_frame = parent;
    SetTimer(m_window, 1, 50, &CheckFrame);
    return com::S_OK;
  }
  HRESULT Deactivate() override {
    DestroyWindow(m_window);
    m_window = nullptr;
    return com::S_OK;
  }
  HRESULT GetPageInfo(com::PROPPAGEINFO* info) override {
    const DialogTemplate& page = *arbiter::FindModuleDialog(arbiter::IDD_PROPPAGE_VARNEXX);
    // The template's size in dialog units, mapped to pixels with no window given, is reported as
    // the page size, together with the caption from the module's strings.
    RECT size{0, 0, page.cx, page.cy};
    MapDialogRect(nullptr, &size);
    info->pszTitle =
        com::CoTaskMemString(arbiter::LoadModuleString(arbiter::IDS_VARNEXX_PPG_CAPTION));
    info->size = SIZE{size.right, size.bottom};
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    return com::S_OK;
  }
  HRESULT SetObjects(ULONG, com::IUnknown**) override { return com::S_OK; }
  HRESULT Show(UINT command) override {
    ShowWindow(m_window, static_cast<int>(command));
    return com::S_OK;
  }
  HRESULT Move(const RECT*) override { return com::S_OK; }
  HRESULT IsPageDirty() override { return com::S_FALSE; }
  HRESULT Apply() override { return com::S_OK; }
  HRESULT Help(com::LPCOLESTR) override { return com::E_NOTIMPL; }
  HRESULT TranslateAccelerator(MSG*) override { return com::S_FALSE; }

  // Written by CheckFrame and read by the test after ShowPropertyFrame returns. They are static
  // because the timer callback is a plain function.
  static std::vector<std::string> s_cut;
  static bool s_checked;

 private:
  // Returns until the frame's widget is shown. Then it kills its own timer so the check runs only
  // once, gathers the cut texts of the frame and of the page within it, and posts IDCANCEL to
  // close the frame.
  static void CheckFrame(HWND page, UINT, UINT_PTR timer, DWORD) {
    auto* desktop = dynamic_cast<desktop::DesktopPresentation*>(CurrentPresentation());
    const QWidget* frame = desktop->WidgetOf(s_frame);
    if (frame == nullptr || !frame->isVisible()) {
      return;
    }
    KillTimer(page, timer);
    s_cut = CutTexts(s_frame, "VarnexX Control Properties");
    s_checked = true;
    PostMessageA(s_frame, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }

  static HWND s_frame;
  HWND m_window = nullptr;
};

std::vector<std::string> TemplatePage::s_cut;
bool TemplatePage::s_checked = false;
HWND TemplatePage::s_frame = nullptr;

TEST_F(DialogTextTest, ThePropertyFrameShowsItsTextsWhole) {
  auto page = TemplatePage::Create();
  com::IPropertyPage* pages[] = {page.Get()};
  // ShowPropertyFrame stays in until the frame closes, and only the page's timer closes it.
  ASSERT_EQ(ShowPropertyFrame(nullptr, POINT{20, 20}, "VarnexX Control", {}, pages), com::S_OK);
  // s_checked shows that the check ran at all, so an empty s_cut cannot come from a frame that was
  // never checked.
  EXPECT_TRUE(TemplatePage::s_checked);
  EXPECT_TRUE(TemplatePage::s_cut.empty()) << Lines(TemplatePage::s_cut);
}

}  // namespace
