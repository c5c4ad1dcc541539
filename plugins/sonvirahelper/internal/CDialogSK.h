#pragma once
// A dialog painted with a bitmap instead of a frame: the skin. It can be
// sized to the bitmap, made see-through where the bitmap holds one colour,
// and dragged by a press anywhere on it.

#include "platform/user/Dialog.h"

namespace sonvira {

class CDialogSK : public user::Dialog {
 public:
  // Drawing styles: the bitmap at the origin, the window as it is…
  static constexpr int kStyleNone = 0;
  // …or the window resized to the bitmap.
  static constexpr int kStyleResize = 4;

  explicit CDialogSK(const user::DialogTemplate& dialogTemplate);
  ~CDialogSK() override;

  // Replaces the background with bitmap resource `id` of the library. FALSE
  // (and no background) when it cannot be loaded or measured.
  BOOL SetBitmap(UINT id);
  // kStyleResize resizes the window to the background, keeping its place
  // and its owner's z-order.
  void SetStyle(int style);
  // Pixels of exactly `colour` see-through (and letting clicks pass), or
  // the window opaque again.
  BOOL SetTransparentColor(COLORREF colour, BOOL transparent = TRUE);
  void EnableEasyMove(BOOL enable = TRUE) { m_bEasyMove = enable; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnLButtonDown(LPARAM point);
  void OnEraseBkgnd(HDC dc);

  BOOL m_bEasyMove = TRUE;
  HBITMAP m_hBitmap = nullptr;
  DWORD m_dwWidth = 0;
  DWORD m_dwHeight = 0;
  int m_loStyle = kStyleNone;
};

}  // namespace sonvira
