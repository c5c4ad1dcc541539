/*
 * Gives each window a 24-bit bitmap surface kept at the window's size, and hands out device
 * contexts drawing onto it. GetDC and BeginPaint select the surface into a new memory DC;
 * ReleaseDC and EndPaint delete that DC and call Present so the drawing is shown. BeginPaint also
 * clears the paint and erase flags InvalidateRect set, and sends WM_ERASEBKGND first when an erase
 * was asked for. Layered attributes are stored and read back only for windows with WS_EX_LAYERED.
 */
#include "platform/user/WindowSurface.h"

#include <algorithm>
#include <memory>

#include "platform/gdi/Gdi.h"
#include "platform/user/core/Internal.h"
#include "platform/user/core/Window.h"

namespace user {
namespace {

using detail::WindowTable;

// The window's surface, made or remade to the window's size. A child has
// one of its own (a control host draws its object there); a message-only
// window has none.
HBITMAP SurfaceOf(HWND hwnd) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  if (!window || window->messageOnly) return nullptr;
  const int width = window->rect.right - window->rect.left;
  const int height = window->rect.bottom - window->rect.top;
  // The existing surface is kept while its bitmap matches the window's width and height; otherwise
  // a new white one replaces it, and the deleter in the old shared_ptr frees the old bitmap when
  // its last holder lets go.
  if (window->surface) {
    gdi::BITMAP info{};
    const auto bitmap = static_cast<HBITMAP>(window->surface.get());
    if (gdi::GetObjectA(bitmap, sizeof info, &info) != 0 && info.bmWidth == width &&
        info.bmHeight == height) {
      return bitmap;
    }
  }
  // A window of zero width or height still gets a 1 by 1 bitmap.
  auto pixels = gdi::Bitmap::Create(std::max(width, 1), std::max(height, 1), 24);
  if (!pixels) return nullptr;
  pixels->Fill(RGB(255, 255, 255));
  HBITMAP bitmap = gdi::CreateBitmapHandle(std::move(*pixels));
  window->surface =
      std::shared_ptr<void>(bitmap, [](void* b) { gdi::DeleteObject(static_cast<HBITMAP>(b)); });
  return bitmap;
}

}  // namespace

HBITMAP GetWindowSurface(HWND hwnd) {
  return SurfaceOf(hwnd);
}

HDC GetDC(HWND hwnd) {
  const HBITMAP surface = SurfaceOf(hwnd);
  if (surface == nullptr) return nullptr;
  // Each call makes a new DC, so each GetDC needs its own ReleaseDC.
  const HDC dc = gdi::CreateCompatibleDC(nullptr);
  if (dc != nullptr) gdi::SelectObject(dc, surface);
  return dc;
}

int ReleaseDC(HWND hwnd, HDC dc) {
  // Only a DC that was really deleted leads to Present; a null DC returns 0 and shows nothing.
  if (dc == nullptr || !gdi::DeleteDC(dc)) return 0;
  detail::Present(hwnd, Aspect::kSurface);  // the desktop shows what was drawn
  return 1;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  if (paint == nullptr) return nullptr;
  *paint = PAINTSTRUCT{};
  bool erase = false;
  {
    auto& table = WindowTable::Get();
    std::lock_guard lock(table.Mutex());
    auto window = table.Find(hwnd);
    if (!window) return nullptr;
    // The flags are cleared before any drawing, so an InvalidateRect made while painting marks the
    // window again.
    erase = window->needsErase;
    window->needsErase = false;
    window->needsPaint = false;
  }
  const HDC dc = GetDC(hwnd);
  if (dc == nullptr) return nullptr;
  paint->hdc = dc;
  // The whole client area is given as the paint rectangle, since InvalidateRect keeps no
  // rectangle.
  GetClientRect(hwnd, &paint->rcPaint);
  if (erase) {
    // A nonzero reply to WM_ERASEBKGND means the background was erased, so fErase becomes FALSE;
    // zero leaves it TRUE for the painter.
    paint->fErase =
        SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0 ? FALSE : TRUE;
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint == nullptr) return FALSE;
  ReleaseDC(hwnd, paint->hdc);
  return TRUE;
}

static bool SetLayeredHere(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  if (!window || (window->exStyle & WS_EX_LAYERED) == 0) return FALSE;
  window->layeredKey = key;
  window->layeredAlpha = alpha;
  // Only the colour-key and alpha bits are kept; other flag bits are dropped.
  window->layeredFlags = flags & (LWA_COLORKEY | LWA_ALPHA);
  return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  if (!SetLayeredHere(hwnd, key, alpha, flags)) return FALSE;
  detail::Present(hwnd, Aspect::kStyle);
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
  auto& table = WindowTable::Get();
  std::lock_guard lock(table.Mutex());
  auto window = table.Find(hwnd);
  if (!window || (window->exStyle & WS_EX_LAYERED) == 0) return FALSE;
  if (key != nullptr) *key = window->layeredKey;
  if (alpha != nullptr) *alpha = window->layeredAlpha;
  if (flags != nullptr) *flags = window->layeredFlags;
  return TRUE;
}

}  // namespace user
