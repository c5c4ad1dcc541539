#pragma once
// Property pages: a control names the pages that edit it
// (ISpecifyPropertyPages), and a page object shows its dialog inside the
// property sheet of whoever edits the control (IPropertyPage), talking back
// through the sheet's IPropertyPageSite. Memory handed across these
// interfaces (page lists, titles) is allocated with CoTaskMemAlloc and freed
// by the receiver with CoTaskMemFree.

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/Types.h"
#include "platform/com/Bstr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Unknown.h"

namespace user {
struct MSG;
}

namespace com {

inline void* CoTaskMemAlloc(std::size_t size) {
  return std::malloc(size);
}
inline void CoTaskMemFree(void* memory) {
  std::free(memory);
}
// `text` as a wide string the receiver frees with CoTaskMemFree (a page's
// title, a verb's name); null when no memory is left.
inline LPOLESTR CoTaskMemString(std::string_view text) {
  const std::u16string wide = Utf16FromUtf8(text);
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(char16_t)));
  if (copy != nullptr) {
    std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
  }
  return copy;
}

// A counted array of class identifiers.
struct CAUUID {
  ULONG cElems;
  GUID* pElems;
};

struct ISpecifyPropertyPages : IUnknown {
  static constexpr IID kIid = MakeGuid("{B196B28B-BAB4-101A-B69C-00AA00341D07}");
  using Base = IUnknown;

  // The class identifiers of the pages, in the order a sheet shows them.
  virtual HRESULT GetPages(CAUUID* pages) = 0;
};

struct PROPPAGEINFO {
  ULONG cb;  // sizeof(PROPPAGEINFO)
  LPOLESTR pszTitle;
  SIZE size;  // in pixels
  LPOLESTR pszDocString;
  LPOLESTR pszHelpFile;
  DWORD dwHelpContext;
};

inline constexpr DWORD PROPPAGESTATUS_DIRTY = 0x1;
inline constexpr DWORD PROPPAGESTATUS_VALIDATE = 0x2;

struct IPropertyPageSite : IUnknown {
  static constexpr IID kIid = MakeGuid("{B196B290-BAB4-101A-B69C-00AA00341D07}");
  using Base = IUnknown;

  virtual HRESULT OnStatusChange(DWORD flags) = 0;
  virtual HRESULT GetLocaleID(LCID* locale) = 0;
  virtual HRESULT GetPageContainer(IUnknown** container) = 0;
  virtual HRESULT TranslateAccelerator(user::MSG* msg) = 0;
};

struct IPropertyPage : IUnknown {
  static constexpr IID kIid = MakeGuid("{B196B28D-BAB4-101A-B69C-00AA00341D07}");
  using Base = IUnknown;

  virtual HRESULT SetPageSite(IPropertyPageSite* site) = 0;
  // Creates the page's window as a child of `parent` in `rect`.
  virtual HRESULT Activate(HWND parent, const RECT* rect, BOOL modal) = 0;
  virtual HRESULT Deactivate() = 0;
  virtual HRESULT GetPageInfo(PROPPAGEINFO* info) = 0;
  // The objects the page edits (the controls of the sheet).
  virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;
  virtual HRESULT Show(UINT command) = 0;
  virtual HRESULT Move(const RECT* rect) = 0;
  // S_OK when the page holds changes not yet applied, S_FALSE when not.
  virtual HRESULT IsPageDirty() = 0;
  virtual HRESULT Apply() = 0;
  virtual HRESULT Help(LPCOLESTR helpDir) = 0;
  virtual HRESULT TranslateAccelerator(user::MSG* msg) = 0;
};

inline constexpr IID IID_ISpecifyPropertyPages = ISpecifyPropertyPages::kIid;
inline constexpr IID IID_IPropertyPage = IPropertyPage::kIid;
inline constexpr IID IID_IPropertyPageSite = IPropertyPageSite::kIid;

}  // namespace com
