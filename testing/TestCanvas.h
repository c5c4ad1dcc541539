#pragma once
// Test support: a memory surface holding a one-bit (or deeper) bitmap, as a
// client's canvas holds its background, for pixel checks of drawing code.
// Its pixel art ('#' black, '.' white, '?' any other colour, rows joined by
// '|') makes a difference readable when two pictures do not match.

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <utility>

#include "platform/gdi/Gdi.h"

namespace testing_env {

class TestCanvas {
 public:
  static constexpr COLORREF kBlack = RGB(0, 0, 0);
  static constexpr COLORREF kWhite = RGB(255, 255, 255);

  explicit TestCanvas(int width = 128, int height = 64, int bitsPerPixel = 1,
                      COLORREF fill = kWhite)
      : m_dc(gdi::CreateCompatibleDC(nullptr)),
        m_bitmap(gdi::CreateBitmap(width, height, 1, static_cast<UINT>(bitsPerPixel), nullptr)) {
    gdi::MutableBitmapOf(m_bitmap)->Fill(fill);
    m_old = gdi::SelectObject(m_dc, m_bitmap);
  }
  ~TestCanvas() {
    gdi::SelectObject(m_dc, m_old);
    gdi::DeleteDC(m_dc);
    gdi::DeleteObject(m_bitmap);
  }
  TestCanvas(const TestCanvas&) = delete;
  TestCanvas& operator=(const TestCanvas&) = delete;

  HDC Dc() const { return m_dc; }
  const gdi::Bitmap& Pixels() const { return *gdi::BitmapOf(m_bitmap); }
  gdi::Bitmap& MutablePixels() { return *gdi::MutableBitmapOf(m_bitmap); }
  int Width() const { return Pixels().Width(); }
  int Height() const { return Pixels().Height(); }

  COLORREF At(int x, int y) const { return Pixels().Pixel(x, y); }
  bool Black(int x, int y) const { return Pixels().IsBlack(x, y); }

  // The black pixels in [left, right) × [top, bottom).
  int BlackIn(int left, int top, int right, int bottom) const {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) count += Black(x, y) ? 1 : 0;
    }
    return count;
  }
  int BlackCount() const { return BlackIn(0, 0, Width(), Height()); }

  // Every pixel that is not white, and their bounds (left > right when none).
  std::set<std::pair<int, int>> Marked() const {
    std::set<std::pair<int, int>> marked;
    for (int y = 0; y < Height(); ++y) {
      for (int x = 0; x < Width(); ++x) {
        if (At(x, y) != kWhite) marked.insert({x, y});
      }
    }
    return marked;
  }
  RECT MarkedBounds() const {
    RECT r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (auto [x, y] : Marked()) {
      r = RECT{std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
               std::max<LONG>(r.bottom, y + 1)};
    }
    return r;
  }

  std::string Art() const {
    std::string art;
    for (int y = 0; y < Height(); ++y) {
      if (y > 0) art += '|';
      for (int x = 0; x < Width(); ++x) {
        const COLORREF c = At(x, y);
        art += c == kBlack ? '#' : c == kWhite ? '.' : '?';
      }
    }
    return art;
  }

  bool SamePixels(const TestCanvas& other) const {
    const gdi::Bitmap& a = Pixels();
    const gdi::Bitmap& b = other.Pixels();
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y) {
      for (int x = 0; x < a.Width(); ++x) {
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
      }
    }
    return true;
  }

 private:
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_old;
};

}  // namespace testing_env
