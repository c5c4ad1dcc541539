// The property sheet frame: the pages' sites, the frame's layout in dialog
// units, and its commands.

#include "platform/user/PropertyFrame.h"

#include <algorithm>
#include <vector>

#include "platform/user/DialogBox.h"
#include "platform/user/Messages.h"
#include "platform/user/User.h"

namespace user {
namespace {

// Layout in dialog units: a margin around everything, the tab row on top,
// the page below it, the buttons in the bottom right corner.
constexpr short kMargin = 7;
constexpr short kTabWidth = 50;
constexpr short kRowHeight = 14;
constexpr short kGap = 4;
constexpr short kButtonWidth = 50;
constexpr short kPageTop = kMargin + kRowHeight + kGap;

// A page's way back to the frame: a page that holds changes enables Apply.
class PageSite final : public com::Object<PageSite, com::IPropertyPageSite> {
 public:
  void SetFrame(HWND frame) { m_frame = frame; }

  HRESULT OnStatusChange(DWORD flags) override {
    if ((flags & com::PROPPAGESTATUS_DIRTY) != 0 && m_frame != nullptr) {
      EnableWindow(GetDlgItem(m_frame, kPropertyFrameApplyId), TRUE);
    }
    return com::S_OK;
  }
  HRESULT GetLocaleID(com::LCID* locale) override {
    if (locale == nullptr) {
      return com::E_POINTER;
    }
    *locale = 0;
    return com::S_OK;
  }
  HRESULT GetPageContainer(com::IUnknown** container) override {
    if (container != nullptr) {
      *container = nullptr;
    }
    return com::E_NOTIMPL;
  }
  HRESULT TranslateAccelerator(MSG* /*msg*/) override { return com::S_FALSE; }

 private:
  HWND m_frame = nullptr;
};

struct Frame {
  std::vector<com::IPropertyPage*> pages;
  std::vector<com::Ptr<PageSite>> sites;
  RECT pageArea{};  // dialog units until the frame exists, then pixels
  POINT at{};
  HWND owner = nullptr;
  std::size_t current = 0;
  bool activated = false;
};

Frame* FrameOf(HWND frame) {
  return reinterpret_cast<Frame*>(GetWindowLongPtrA(frame, GWLP_USERDATA));
}

void ShowPage(HWND hwnd, Frame& frame, std::size_t index) {
  if (index >= frame.pages.size()) {
    return;
  }
  frame.pages[frame.current]->Show(SW_HIDE);
  frame.current = index;
  frame.pages[index]->Show(SW_SHOW);
  SetFocus(GetDlgItem(hwnd, kPropertyFrameFirstTabId + static_cast<int>(index)));
}

// Applies every page that holds changes. A page that refuses its changes
// is shown and keeps the frame open; false then.
bool ApplyChanges(HWND hwnd, Frame& frame) {
  for (std::size_t i = 0; i < frame.pages.size(); ++i) {
    if (frame.pages[i]->IsPageDirty() == com::S_OK && com::FAILED(frame.pages[i]->Apply())) {
      ShowPage(hwnd, frame, i);
      return false;
    }
  }
  EnableWindow(GetDlgItem(hwnd, kPropertyFrameApplyId), FALSE);
  return true;
}

bool Activate(HWND hwnd, Frame& frame) {
  RECT area = frame.pageArea;
  MapDialogRect(hwnd, &area);
  frame.pageArea = area;
  for (auto& site : frame.sites) {
    site->SetFrame(hwnd);
  }
  for (std::size_t i = 0; i < frame.pages.size(); ++i) {
    if (com::FAILED(frame.pages[i]->Activate(hwnd, &area, TRUE))) {
      return false;
    }
    frame.pages[i]->Show(i == 0 ? SW_SHOW : SW_HIDE);
  }
  frame.activated = true;
  POINT at = frame.at;
  if (frame.owner != nullptr) {
    ClientToScreen(frame.owner, &at);
  }
  SetWindowPos(hwnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

INT_PTR FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* frame = reinterpret_cast<Frame*>(lParam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, lParam);
    if (!Activate(hwnd, *frame)) {
      EndDialog(hwnd, -1);
    }
    return TRUE;
  }
  Frame* frame = FrameOf(hwnd);
  if (msg != WM_COMMAND || frame == nullptr || HIWORD(wParam) != BN_CLICKED) {
    return FALSE;
  }
  const int id = LOWORD(wParam);
  if (id == IDOK) {
    if (ApplyChanges(hwnd, *frame)) {
      EndDialog(hwnd, IDOK);
    }
    return TRUE;
  }
  if (id == kPropertyFrameApplyId) {
    ApplyChanges(hwnd, *frame);
    return TRUE;
  }
  if (id >= kPropertyFrameFirstTabId &&
      id < kPropertyFrameFirstTabId + static_cast<int>(frame->pages.size())) {
    ShowPage(hwnd, *frame, static_cast<std::size_t>(id - kPropertyFrameFirstTabId));
    return TRUE;
  }
  return FALSE;  // Cancel: the default handling ends the frame
}

// Pixels to dialog units of the frame's font, rounded up.
SIZE DialogUnits(SIZE pixels) {
  RECT base{0, 0, 400, 800};
  MapDialogRect(nullptr, &base);
  const LONG cx = base.right > 0 ? (pixels.cx * 400 + base.right - 1) / base.right : pixels.cx;
  const LONG cy = base.bottom > 0 ? (pixels.cy * 800 + base.bottom - 1) / base.bottom : pixels.cy;
  return SIZE{cx, cy};
}

DialogTemplate FrameTemplate(const std::string& caption, const std::vector<std::string>& titles,
                             SIZE page) {
  const auto pageWidth =
      static_cast<short>(std::max<LONG>({page.cx, 3 * kButtonWidth + 2 * kGap,
                                         static_cast<LONG>(titles.size()) * (kTabWidth + 2) - 2}));
  const auto pageHeight = static_cast<short>(page.cy);
  const auto width = static_cast<short>(pageWidth + 2 * kMargin);
  const auto buttonsTop = static_cast<short>(kPageTop + pageHeight + kMargin);
  DialogTemplate frame{.caption = caption + " Properties",
                       .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                       .cx = width,
                       .cy = static_cast<short>(buttonsTop + kRowHeight + kMargin),
                       .items = {}};
  for (std::size_t i = 0; i < titles.size(); ++i) {
    frame.items.push_back(DialogItem{
        "Button", titles[i], kPropertyFrameFirstTabId + static_cast<int>(i),
        BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, static_cast<short>(kMargin + i * (kTabWidth + 2)),
        kMargin, kTabWidth, kRowHeight});
  }
  const auto right = static_cast<short>(width - kMargin);
  const struct {
    const char* text;
    int id;
    DWORD style;
    int slot;  // from the right
  } buttons[] = {{"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 3},
                 {"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 2},
                 {"&Apply", kPropertyFrameApplyId, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 1}};
  for (const auto& button : buttons) {
    frame.items.push_back(DialogItem{
        "Button", button.text, button.id, button.style | WS_VISIBLE,
        static_cast<short>(right - button.slot * kButtonWidth - (button.slot - 1) * kGap),
        buttonsTop, kButtonWidth, kRowHeight});
  }
  return frame;
}

}  // namespace

HRESULT ShowPropertyFrame(HWND owner, POINT at, const std::string& caption,
                          std::span<com::IUnknown* const> objects,
                          std::span<com::IPropertyPage* const> pages) {
  Frame frame;
  frame.owner = owner;
  frame.at = at;
  std::vector<std::string> titles;
  SIZE largest{0, 0};
  // A missing page is refused before any page is given a site and the
  // objects: a page left holding them would keep the objects alive.
  if (std::ranges::find(pages, nullptr) != pages.end()) {
    return com::E_INVALIDARG;
  }
  // 1. Every page learns its site and the objects, and tells its title and size.
  std::vector<com::IUnknown*> edited(objects.begin(), objects.end());
  for (com::IPropertyPage* page : pages) {
    auto site = PageSite::Create();
    page->SetPageSite(site.Get());
    page->SetObjects(static_cast<ULONG>(edited.size()), edited.data());
    com::PROPPAGEINFO info{};
    info.cb = sizeof info;
    std::string title;
    if (com::SUCCEEDED(page->GetPageInfo(&info))) {
      title = info.pszTitle != nullptr ? com::Utf8FromUtf16(info.pszTitle) : "";
      largest.cx = std::max(largest.cx, info.size.cx);
      largest.cy = std::max(largest.cy, info.size.cy);
      com::CoTaskMemFree(info.pszTitle);
      com::CoTaskMemFree(info.pszDocString);
      com::CoTaskMemFree(info.pszHelpFile);
    }
    titles.push_back(title);
    frame.pages.push_back(page);
    frame.sites.push_back(site);
  }
  // 2. The frame, sized for the largest page; the pages' windows are made
  //    inside it when it starts.
  const SIZE units = DialogUnits(largest);
  const DialogTemplate dialog = FrameTemplate(caption, titles, units);
  frame.pageArea = RECT{kMargin, kPageTop, kMargin + units.cx, kPageTop + units.cy};
  const INT_PTR result =
      DialogBoxIndirectParamA(nullptr, &dialog, owner, FrameProc, reinterpret_cast<LPARAM>(&frame));
  // 3. The pages let go of their windows, the objects and their sites.
  for (com::IPropertyPage* page : frame.pages) {
    page->Deactivate();
    page->SetObjects(0, nullptr);
    page->SetPageSite(nullptr);
  }
  return result == -1 || !frame.activated ? com::E_FAIL : com::S_OK;
}

HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, com::LPCOLESTR caption,
                               ULONG objectCount, com::IUnknown** objects, ULONG pageCount,
                               const com::CLSID* pageClsids, com::LCID /*locale*/,
                               DWORD /*reserved*/, void* /*reserved2*/) {
  if ((objectCount > 0 && objects == nullptr) || (pageCount > 0 && pageClsids == nullptr)) {
    return com::E_INVALIDARG;
  }
  std::vector<com::Ptr<com::IPropertyPage>> made;
  for (ULONG i = 0; i < pageCount; ++i) {
    com::Ptr<com::IPropertyPage> page;
    const HRESULT hr = com::CoCreateInstance(pageClsids[i], nullptr, com::CLSCTX_INPROC_SERVER,
                                             com::IID_IPropertyPage, page.PutVoid());
    if (com::FAILED(hr)) {
      return hr;
    }
    made.push_back(std::move(page));
  }
  std::vector<com::IPropertyPage*> pages;
  pages.reserve(made.size());
  for (auto& page : made) {
    pages.push_back(page.Get());
  }
  return ShowPropertyFrame(
      owner, POINT{static_cast<LONG>(x), static_cast<LONG>(y)},
      caption != nullptr ? com::Utf8FromUtf16(caption) : std::string(),
      std::span<com::IUnknown* const>(objects, objects != nullptr ? objectCount : 0), pages);
}

}  // namespace user
