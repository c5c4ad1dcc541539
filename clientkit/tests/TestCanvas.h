#pragma once
// A memory surface holding a white one-bit bitmap, as a client's canvas
// holds its background, for pixel checks of the drawing routines.

#include <cstring>
#include <string>

#include "platform/gdi/Gdi.h"

namespace clientkit::testing {

class TestCanvas {
 public:
  explicit TestCanvas(int width = 128, int height = 64)
      : m_dc(gdi::CreateCompatibleDC(nullptr)),
        m_bitmap(gdi::CreateBitmap(width, height, 1, 1, nullptr)) {
    gdi::MutableBitmapOf(m_bitmap)->Fill(RGB(255, 255, 255));
    m_old = gdi::SelectObject(m_dc, m_bitmap);
  }
  ~TestCanvas() {
    gdi::SelectObject(m_dc, m_old);
    gdi::DeleteDC(m_dc);
    gdi::DeleteObject(m_bitmap);
  }
  TestCanvas(const TestCanvas&) = delete;
  TestCanvas& operator=(const TestCanvas&) = delete;

  HDC dc() const { return m_dc; }
  const gdi::Bitmap& pixels() const { return *gdi::BitmapOf(m_bitmap); }
  bool Black(int x, int y) const { return pixels().IsBlack(x, y); }

  // '#' black, '.' white, rows joined by '|': a readable difference when two
  // canvases do not match.
  std::string Art() const {
    std::string art;
    for (int y = 0; y < pixels().Height(); ++y) {
      if (y > 0) art += '|';
      for (int x = 0; x < pixels().Width(); ++x) art += Black(x, y) ? '#' : '.';
    }
    return art;
  }

  bool SamePixels(const TestCanvas& other) const {
    const gdi::Bitmap& a = pixels();
    const gdi::Bitmap& b = other.pixels();
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y) {
      if (std::memcmp(a.MonoRow(y), b.MonoRow(y), static_cast<std::size_t>(a.MonoStride())) != 0) {
        return false;
      }
    }
    return true;
  }

  int BlackCount() const {
    int count = 0;
    for (int y = 0; y < pixels().Height(); ++y) {
      for (int x = 0; x < pixels().Width(); ++x) count += Black(x, y) ? 1 : 0;
    }
    return count;
  }

 private:
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_old;
};

}  // namespace clientkit::testing
