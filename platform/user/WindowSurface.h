#pragma once
// What a window looks like: its pixels, painted by the window itself in
// WM_PAINT (and WM_ERASEBKGND), and the colour that makes a layered window
// see-through. Headless, the pixels are a 24-bit surface of the window's
// size that tests read back; a desktop presentation shows the same surface,
// with the colour key's pixels left out and letting clicks through.

#include "platform/Types.h"
#include "platform/gdi/GdiObject.h"
#include "platform/user/User.h"

namespace user {

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;  // the background still needs erasing (WM_ERASEBKGND failed)
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

// Starts painting a window of the calling thread: the surface in `paint`,
// WM_ERASEBKGND sent first when the window was invalidated with erase, the
// window marked painted. Null for a message-only window.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

// A drawing surface on the window's pixels (its size follows the
// window's), until ReleaseDC.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

// The window's surface (the bitmap GetDC draws on), at the window's size;
// null for a window without one. Valid until the window is resized or
// destroyed; read it on the window's thread.
HBITMAP GetWindowSurface(HWND hwnd);

// The colour a window's background is erased with by default.
inline constexpr COLORREF kDialogFace = RGB(240, 240, 240);

// Layered windows (WS_EX_LAYERED): with LWA_COLORKEY every pixel of exactly
// `key` is see-through and lets mouse clicks pass; with LWA_ALPHA the whole
// window is drawn with `alpha` (0 to 255). FALSE for a window without the
// layered style.
inline constexpr DWORD LWA_COLORKEY = 0x00000001;
inline constexpr DWORD LWA_ALPHA = 0x00000002;
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);

// Non-client hit-test codes (WM_NCLBUTTONDOWN's first parameter): the
// caption, which the platform drags the window by.
inline constexpr WPARAM HTCAPTION = 2;

}  // namespace user
