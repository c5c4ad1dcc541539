#pragma once
// The property sheet frame: a modal dialog, captioned "<name> Properties",
// that holds the property pages of the objects it edits. One page shows at a
// time below a row of page tabs (push buttons titled as the pages); OK
// applies the pages that hold changes and closes, Cancel closes without
// applying, Apply applies and stays. Apply is enabled while a page reports
// changes through its page site. On a desktop the frame is a real window;
// headless it is the model of its dialog, driven by the dialog's commands.

#include <span>
#include <string>

#include "platform/Types.h"
#include "platform/com/Com.h"
#include "platform/com/PropertyPages.h"

namespace user {

// The frame's Apply button.
inline constexpr int kPropertyFrameApplyId = 0x3021;
// The tab of page i has this id + i.
inline constexpr int kPropertyFrameFirstTabId = 0x3100;

// Makes the pages `pageClsids` (each an in-process class with
// IPropertyPage), gives them `objects` and runs the frame, owned by `owner`
// and placed at (x, y) of the owner's client area (the desktop's when there
// is no owner). S_OK once the frame has closed, by OK or Cancel alike; the
// code of a page that cannot be made; E_FAIL when the frame or a page's
// window cannot be created; E_INVALIDARG for counts without arrays.
HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, com::LPCOLESTR caption,
                               ULONG objectCount, com::IUnknown** objects, ULONG pageCount,
                               const com::CLSID* pageClsids, com::LCID locale, DWORD reserved,
                               void* reserved2);

// The frame around pages already made: what OleCreatePropertyFrame runs
// once it has the pages. `caption` is the name of what is edited.
HRESULT ShowPropertyFrame(HWND owner, POINT at, const std::string& caption,
                          std::span<com::IUnknown* const> objects,
                          std::span<com::IPropertyPage* const> pages);

}  // namespace user
