/*
 * A dialog base that paints a loaded bitmap as its background, can size itself to that bitmap,
 * makes one colour see-through with a layered colour key, and lets a left-button press anywhere
 * drag the window. SetBitmap loads the bitmap and records its size, and SetStyle with kStyleResize
 * then needs both a window and a bitmap before it resizes. WM_ERASEBKGND copies the bitmap over
 * the client after the default erase. The bitmap handle is owned here and deleted on replacement
 * and in the destructor.
 */
#include "plugins/sonvirahelper/internal/CDialogSK.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/user/WindowSurface.h"
#include "plugins/sonvirahelper/internal/SonviraResources.h"

namespace sonvira {

CDialogSK::CDialogSK(const user::DialogTemplate& dialogTemplate) : user::Dialog(dialogTemplate) {}

CDialogSK::~CDialogSK() {
  if (m_hBitmap != nullptr) gdi::DeleteObject(m_hBitmap);
}

BOOL CDialogSK::SetBitmap(UINT id) {
  // The previous bitmap is deleted before the next one loads, so a failed load leaves no bitmap.
  if (m_hBitmap != nullptr) gdi::DeleteObject(m_hBitmap);
  m_hBitmap = gdi::LoadBitmapA(LibraryModule(), gdi::MAKEINTRESOURCEA(static_cast<WORD>(id)));
  gdi::BITMAP info{};
  // If the bitmap fails to load or its size can't be read, no bitmap is kept and the size is zero,
  // so SetStyle won't resize and erasing draws nothing.
  if (m_hBitmap == nullptr || gdi::GetObjectA(m_hBitmap, sizeof info, &info) == 0) {
    if (m_hBitmap != nullptr) gdi::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    m_dwWidth = m_dwHeight = 0;
    return FALSE;
  }
  m_dwWidth = static_cast<DWORD>(info.bmWidth);
  m_dwHeight = static_cast<DWORD>(info.bmHeight);
  // Invalidating with erase gets the new bitmap drawn; before the window exists there is nothing
  // to invalidate.
  if (GetSafeHwnd() != nullptr) user::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
  return TRUE;
}

void CDialogSK::SetStyle(int style) {
  m_loStyle = style;
  // The style is stored either way, but the resize happens only for kStyleResize once both the
  // window and the bitmap exist.
  if (style == kStyleResize && GetSafeHwnd() != nullptr && m_hBitmap != nullptr) {
    user::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, static_cast<int>(m_dwWidth),
                       static_cast<int>(m_dwHeight),
                       user::SWP_NOMOVE | user::SWP_NOZORDER | user::SWP_NOOWNERZORDER);
  }
}

BOOL CDialogSK::SetTransparentColor(COLORREF colour, BOOL transparent) {
  const HWND hwnd = GetSafeHwnd();
  const auto exStyle = static_cast<DWORD>(user::GetWindowLongPtrA(hwnd, user::GWL_EXSTYLE));
  if (transparent) {
    user::SetWindowLongPtrA(hwnd, user::GWL_EXSTYLE, exStyle | user::WS_EX_LAYERED);
    // The layered style has to be set first, because SetLayeredWindowAttributes is refused without
    // it.
    return user::SetLayeredWindowAttributes(hwnd, colour, 0, user::LWA_COLORKEY);
  }
  user::SetWindowLongPtrA(hwnd, user::GWL_EXSTYLE, exStyle & ~user::WS_EX_LAYERED);
  // Removing the layered style drops the key, and the invalidate redraws the window with its
  // background.
  return user::InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT CDialogSK::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case user::WM_LBUTTONDOWN:
      OnLButtonDown(lParam);
      return Default();
    case user::WM_ERASEBKGND: {
      // The default erase runs first and the bitmap is copied over it; when a bitmap is loaded,
      // the message reports the background as erased.
      const LRESULT erased = Default();
      OnEraseBkgnd(reinterpret_cast<HDC>(wParam));  // NOLINT(performance-no-int-to-ptr)
      return m_hBitmap != nullptr ? TRUE : erased;
    }
    case user::WM_SIZE: {
      const LRESULT result = Default();
      // After a size change the whole client is redrawn, because the bitmap copy spans the new
      // client size.
      if (m_hBitmap != nullptr) user::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
      return result;
    }
    default:
      return user::Dialog::WindowProc(msg, wParam, lParam);
  }
}

void CDialogSK::OnLButtonDown(LPARAM point) {
  // The platform drags the window as if its caption had been grabbed.
  if (m_bEasyMove) {
    // HTCAPTION goes in wParam and the press point in lParam.
    user::PostMessageA(GetSafeHwnd(), user::WM_NCLBUTTONDOWN, user::HTCAPTION, point);
  }
}

void CDialogSK::OnEraseBkgnd(HDC dc) {
  if (m_hBitmap == nullptr || dc == nullptr) return;
  RECT client{};
  user::GetClientRect(GetSafeHwnd(), &client);
  const HDC source = gdi::CreateCompatibleDC(dc);
  const HGDIOBJ old = gdi::SelectObject(source, m_hBitmap);
  // The copy covers client width by height from the bitmap's top-left corner, with no stretching.
  gdi::BitBlt(dc, 0, 0, client.right - client.left, client.bottom - client.top, source, 0, 0,
              gdi::SRCCOPY);
  // The memory context gets its original object back before it is deleted.
  gdi::SelectObject(source, old);
  gdi::DeleteDC(source);
}

}  // namespace sonvira
