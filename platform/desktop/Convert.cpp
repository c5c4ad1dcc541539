// Pixels, texts and rectangles of the model as Qt takes them.

#include <vector>

#include "platform/desktop/internal/Desktop.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"
#include "platform/user/WindowSurface.h"

namespace desktop {
namespace {

// Returns a null QImage for a null bitmap, which callers test with isNull. Otherwise it reads one
// pixel at a time: red from the low byte, green from the next and blue from the third. For
// example, 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
QImage ImageOf(const gdi::Bitmap* pixels) {
  if (pixels == nullptr) {
    return {};
  }
  QImage image(pixels->Width(), pixels->Height(), QImage::Format_RGB32);
  for (int y = 0; y < pixels->Height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < pixels->Width(); ++x) {
      const COLORREF c = pixels->Pixel(x, y);
      row[x] = qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                    static_cast<int>((c >> 16) & 0xFF));
    }
  }
  return image;
}

}  // namespace

QImage SurfaceImage(HWND hwnd) {
  return ImageOf(gdi::BitmapOf(user::GetWindowSurface(hwnd)));
}

QImage IconImage(HICON icon) {
  // The suite's icons are bitmaps handed over as icon handles.
  return ImageOf(gdi::BitmapOf(reinterpret_cast<HBITMAP>(icon)));
}

QString WidgetText(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string WindowText(HWND hwnd) {
  // The buffer is one longer than the reported length to hold the terminator. The string is cut to
  // the count the copy returns, so an empty text gives a one-byte buffer and an empty string.
  std::vector<char> buffer(static_cast<std::size_t>(user::GetWindowTextLengthA(hwnd)) + 1, '\0');
  const int n = user::GetWindowTextA(hwnd, buffer.data(), static_cast<int>(buffer.size()));
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

// A child's screen rectangle is made relative to its parent's window rectangle. For example, a
// parent at (100,50) and a child spanning (110,80)-(210,100) give QRect(10,30,100,20). If the
// window's own rectangle can't be read, an empty QRect comes back.
QRect WindowGeometry(HWND hwnd) {
  RECT r{};
  if (!user::GetWindowRect(hwnd, &r)) {
    return {};
  }
  const HWND parent = (user::GetWindowLongPtrA(hwnd, user::GWL_STYLE) & user::WS_CHILD) != 0
                          ? user::GetParent(hwnd)
                          : nullptr;
  RECT origin{};
  if (parent != nullptr && user::GetWindowRect(parent, &origin)) {
    r.left -= origin.left;
    r.right -= origin.left;
    r.top -= origin.top;
    r.bottom -= origin.top;
  }
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace desktop
