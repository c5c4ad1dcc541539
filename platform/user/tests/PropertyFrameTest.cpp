// The property sheet frame, headless: its pages inside it under their tabs,
// and OK, Cancel and Apply as a person uses them, driven from a second
// thread while the frame runs modally on this one.

#include <gtest/gtest.h>

#include <string>

#include "platform/user/DialogBox.h"
#include "platform/user/PropertyFrame.h"
#include "platform/user/WindowDirectory.h"
#include "testing/ModalWindow.h"

using namespace user;

namespace {

// Control id of the single edit box in each page's dialog; Type, Apply and GetDlgItemTextA all
// find the box by it.
constexpr int kEditId = 100;

// What the pages edit: an object with one text.
struct IEdited : com::IUnknown {
  static constexpr com::IID kIid = com::MakeGuid("{6A0D7F52-3C1B-4E8A-9D25-71B4C0E3A9F6}");
  using Base = com::IUnknown;
  // Pages reach the edited object only through this interface: SetObjects queries each object for
  // kIid, and Apply calls SetText.
  virtual void SetText(const std::string& text) = 0;
};

// Keeps every text applied, in order, so a test can tell which Apply calls reached the object and
// with what text.
class Edited final : public com::Object<Edited, IEdited> {
 public:
  void SetText(const std::string& text) override { applied.push_back(text); }
  std::vector<std::string> applied;
};

INT_PTR PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// A page with one edit box: typing makes it dirty, Apply hands the text to
// every object it edits.
class TextPage final : public com::Object<TextPage, com::IPropertyPage> {
 public:
  explicit TextPage(std::string title) : m_title(std::move(title)) {}

  HRESULT SetPageSite(com::IPropertyPageSite* site) override {
    m_site = com::Ptr<com::IPropertyPageSite>(site);
    return com::S_OK;
  }
  // Builds the page as a child dialog of the frame and passes `this`, so PageProc can send
  // EN_CHANGE back to Changed. It then moves the page into the rectangle the frame gives,
  // replacing the template's 100 by 30 size; the first test expects the width 150 that GetPageInfo
  // reports.
  HRESULT Activate(HWND parent, const RECT* rect, BOOL) override {
    const DialogTemplate page{.caption = "",
                              .style = WS_CHILD,
                              .cx = 100,
                              .cy = 30,
                              .items = {{"Edit", "", kEditId, WS_VISIBLE, 5, 5, 90, 12}}};
    m_window = CreateDialogIndirectParamA(nullptr, &page, parent, PageProc,
                                          reinterpret_cast<LPARAM>(this));
    if (m_window != nullptr) {
      MoveWindow(m_window, rect->left, rect->top, rect->right - rect->left,
                 rect->bottom - rect->top, TRUE);
    }
    return m_window != nullptr ? com::S_OK : com::E_FAIL;
  }
  // Nulling the handle makes Window() return null once the frame has let go of the page; the first
  // test checks this after Cancel.
  HRESULT Deactivate() override {
    DestroyWindow(m_window);
    m_window = nullptr;
    return com::S_OK;
  }
  HRESULT GetPageInfo(com::PROPPAGEINFO* info) override {
    info->pszTitle = com::CoTaskMemString(m_title);
    // The size reported here is the page area the frame lays out; the first test finds the page
    // 150 wide.
    info->size = SIZE{150, 50};
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    return com::S_OK;
  }
  // Replaces any earlier list with one entry per object, each filled by QueryInterface for
  // IEdited.
  HRESULT SetObjects(ULONG count, com::IUnknown** objects) override {
    m_objects.clear();
    for (ULONG i = 0; i < count; ++i) {
      m_objects.emplace_back();
      objects[i]->QueryInterface(IEdited::kIid, m_objects.back().PutVoid());
    }
    return com::S_OK;
  }
  HRESULT Show(UINT command) override {
    ShowWindow(m_window, static_cast<int>(command));
    return com::S_OK;
  }
  HRESULT Move(const RECT*) override { return com::S_OK; }
  // S_OK means the page is dirty and S_FALSE means it is clean; the second test expects OK to
  // apply only dirty pages.
  HRESULT IsPageDirty() override { return m_dirty ? com::S_OK : com::S_FALSE; }
  HRESULT Apply() override {
    // A 64-byte buffer lets GetDlgItemTextA copy at most 63 characters, so longer text reaches the
    // object cut short.
    char text[64] = {};
    GetDlgItemTextA(m_window, kEditId, text, sizeof text);
    for (auto& object : m_objects) {
      object->SetText(text);
    }
    // Clearing the flag lets the frame turn Apply off again; the first test expects this right
    // after pressing Apply.
    m_dirty = false;
    return com::S_OK;
  }
  HRESULT Help(com::LPCOLESTR) override { return com::E_NOTIMPL; }
  HRESULT TranslateAccelerator(MSG*) override { return com::S_FALSE; }

  // Runs on every EN_CHANGE. Reporting the page as dirty to its site is what turns on the frame's
  // Apply button, so SetPageSite must come before any typing.
  void Changed() {
    m_dirty = true;
    m_site->OnStatusChange(com::PROPPAGESTATUS_DIRTY);
  }
  HWND Window() const { return m_window; }
  // True once the frame has given the page a site or any object; the last test uses it to show
  // that a failed call handed the page nothing.
  bool HoldsAnything() const { return m_site || !m_objects.empty(); }

 private:
  std::string m_title;
  com::Ptr<com::IPropertyPageSite> m_site;
  std::vector<com::Ptr<IEdited>> m_objects;
  HWND m_window = nullptr;
  bool m_dirty = false;
};

// On WM_INITDIALOG, lParam carries the TextPage pointer given to CreateDialogIndirectParamA.
// Storing it as user data lets later EN_CHANGE notifications find the page. Returning FALSE leaves
// every other message to default dialog handling.
INT_PTR PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, lParam);
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
    reinterpret_cast<TextPage*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA))->Changed();
    return TRUE;
  }
  return FALSE;
}

class PropertyFrame : public ::testing::Test {
 protected:
  // Runs the frame over `pages` for one Edited object while `drive` works
  // it from a second thread.
  HRESULT Run(std::vector<com::IPropertyPage*> pages, const std::function<void(HWND)>& drive) {
    // The frame receives the one object as the IUnknown reached through IEdited.
    com::IUnknown* objects[] = {static_cast<IEdited*>(edited.Get())};
    // Starts as a failure code, so if the frame call never runs the test cannot see S_OK.
    HRESULT hr = com::E_UNEXPECTED;
    testing_env::DriveModal("Thing Properties", drive, [&] {
      hr = ShowPropertyFrame(nullptr, POINT{30, 40}, "Thing", objects, pages);
    });
    return hr;
  }

  static void Type(HWND page, const char* text) {
    // The test relies on this change raising EN_CHANGE, which marks the page dirty; ApplyEnabled
    // turning true shows that it did.
    EXPECT_TRUE(directory::SetControlText(page, kEditId, text));
  }
  // Sends the same WM_COMMAND a button click would: the control id in wParam and no notification
  // code.
  static void Press(HWND frame, int id) { SendMessageA(frame, WM_COMMAND, id, 0); }
  static bool ApplyEnabled(HWND frame) {
    return IsWindowEnabled(GetDlgItem(frame, kPropertyFrameApplyId)) != FALSE;
  }

  com::Ptr<Edited> edited = Edited::Create();
};

TEST_F(PropertyFrame, ApplyHandsChangesOverAndCancelDropsTheRest) {
  auto page = TextPage::Create("General");
  const HRESULT hr = Run({page.Get()}, [&](HWND frame) {
    char text[32] = {};
    GetDlgItemTextA(frame, kPropertyFrameFirstTabId, text, sizeof text);
    EXPECT_STREQ(text, "General");
    // The page sits inside the frame, below its tab.
    RECT tab{};
    RECT shown{};
    GetWindowRect(GetDlgItem(frame, kPropertyFrameFirstTabId), &tab);
    GetWindowRect(page->Window(), &shown);
    EXPECT_EQ(GetParent(page->Window()), frame);
    // Written as greater than bottom minus one, so the page may start exactly at the tab's lower
    // edge but not above it.
    EXPECT_GT(shown.top, tab.bottom - 1);
    EXPECT_EQ(shown.right - shown.left, 150);
    EXPECT_TRUE(IsWindowVisible(page->Window()));

    EXPECT_FALSE(ApplyEnabled(frame));  // nothing to apply yet
    Type(page->Window(), "one");
    EXPECT_TRUE(ApplyEnabled(frame));
    Press(frame, kPropertyFrameApplyId);
    EXPECT_EQ(edited->applied, std::vector<std::string>{"one"});
    EXPECT_FALSE(ApplyEnabled(frame));
    EXPECT_TRUE(IsWindow(frame));  // Apply keeps the frame open

    Type(page->Window(), "two");
    // The unapplied "two" must be dropped: after Cancel, the object still holds only "one".
    Press(frame, IDCANCEL);
  });
  EXPECT_EQ(hr, com::S_OK);
  EXPECT_EQ(edited->applied, std::vector<std::string>{"one"});
  EXPECT_EQ(page->Window(), nullptr);  // the page let go of its window
}

TEST_F(PropertyFrame, OkAppliesTheChangedPagesOnly) {
  auto first = TextPage::Create("First");
  auto second = TextPage::Create("Second");
  const HRESULT hr = Run({first.Get(), second.Get()}, [&](HWND frame) {
    EXPECT_TRUE(IsWindowVisible(first->Window()));
    // The frame starts on the first tab, and only the selected page is shown.
    EXPECT_FALSE(IsWindowVisible(second->Window()));
    // Tab ids run on from kPropertyFrameFirstTabId, so adding 1 selects the second page.
    Press(frame, kPropertyFrameFirstTabId + 1);
    EXPECT_FALSE(IsWindowVisible(first->Window()));
    EXPECT_TRUE(IsWindowVisible(second->Window()));
    Type(second->Window(), "three");
    // The first page was never typed in and stays clean; OK must apply only the second page,
    // giving {"three"} and no empty string from the first.
    Press(frame, IDOK);
  });
  EXPECT_EQ(hr, com::S_OK);
  EXPECT_EQ(edited->applied, std::vector<std::string>{"three"});
}

// A missing page fails the call before any page is handed the objects,
// which it would otherwise keep.
TEST_F(PropertyFrame, AMissingPageFailsBeforeAnyPageHoldsTheObjects) {
  auto page = TextPage::Create("General");
  com::IUnknown* objects[] = {static_cast<IEdited*>(edited.Get())};
  // The null entry comes after a valid page, so the check has to cover the whole list before that
  // page gets anything.
  com::IPropertyPage* pages[] = {page.Get(), nullptr};
  EXPECT_EQ(ShowPropertyFrame(nullptr, POINT{}, "Thing", objects, pages), com::E_INVALIDARG);
  EXPECT_FALSE(page->HoldsAnything());
}

}  // namespace
