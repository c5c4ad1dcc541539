// The object and surface calls of Gdi.h.

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/internal/BitmapObject.h"
#include "platform/gdi/internal/BrushObject.h"
#include "platform/gdi/internal/DeviceContext.h"
#include "platform/gdi/internal/ObjectTable.h"
#include "platform/gdi/internal/PenObject.h"

namespace gdi {
namespace {

// With a null out, returns the full size even when size is 0; otherwise copies a prefix of at most
// size bytes and returns how many were copied.
template <class T>
int CopyDescription(const T& description, int size, void* out) {
  if (out == nullptr) {
    return static_cast<int>(sizeof(T));
  }
  if (size <= 0) {
    return 0;
  }
  const int count = std::min(size, static_cast<int>(sizeof(T)));
  std::memcpy(out, &description, static_cast<std::size_t>(count));
  return count;
}

// A row of the platform's own bitmap format: padded to 2 bytes.
int WordAlignedStride(int width, int bitsPerPixel) {
  // Rounds the bit count up to a multiple of 16: width 10 at 1 bit gives (10 + 15) / 16 × 2 = 2
  // bytes; width 3 at 24 bits gives 72 bits, then 87 / 16 × 2 = 10 bytes.
  return (width * bitsPerPixel + 15) / 16 * 2;
}

// An empty optional, from a failed Bitmap::Create, becomes a null handle.
HBITMAP NewBitmap(std::optional<Bitmap> pixels) {
  if (!pixels) {
    return nullptr;
  }
  return static_cast<HBITMAP>(AddObject(std::make_unique<BitmapObject>(std::move(*pixels))));
}

// Runs once from GetStockObject; since AddStockObject keeps the first provider, any index already
// entered elsewhere is left as it is.
void AddDefaultStockObjects() {
  AddStockObject(WHITE_BRUSH, std::make_unique<BrushObject>(RGB(255, 255, 255)));
  AddStockObject(BLACK_BRUSH, std::make_unique<BrushObject>(RGB(0, 0, 0)));
  AddStockObject(WHITE_PEN, std::make_unique<PenObject>(1, RGB(255, 255, 255)));
  AddStockObject(BLACK_PEN, std::make_unique<PenObject>(1, RGB(0, 0, 0)));
}

}  // namespace

int BitmapObject::Describe(int size, void* out) const {
  BITMAP info{};
  info.bmType = 0;
  info.bmWidth = m_bitmap.Width();
  info.bmHeight = m_bitmap.Height();
  // Reports the 2-byte-padded row length of CreateBitmap's input format, computed from the size
  // and depth rather than taken from the bitmap's own storage.
  info.bmWidthBytes = WordAlignedStride(m_bitmap.Width(), m_bitmap.BitsPerPixel());
  info.bmPlanes = 1;
  info.bmBitsPixel = static_cast<WORD>(m_bitmap.BitsPerPixel());
  info.bmBits = nullptr;
  return CopyDescription(info, size, out);
}

int PenObject::Describe(int size, void* out) const {
  const LOGPEN info{static_cast<UINT>(PS_SOLID), POINT{m_width, 0}, m_colour};
  return CopyDescription(info, size, out);
}

int BrushObject::Describe(int size, void* out) const {
  const LOGBRUSH info{BS_SOLID, m_colour, 0};
  return CopyDescription(info, size, out);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width < 0 || height < 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 24)) {
    return nullptr;
  }
  // Whatever depth was requested, the result here is one bit per pixel.
  if (width == 0 || height == 0) {
    return NewBitmap(Bitmap::Create(1, 1, 1));
  }
  auto pixels = Bitmap::Create(width, height, static_cast<int>(bitsPerPixel));
  if (!pixels || bits == nullptr) {
    return NewBitmap(std::move(pixels));
  }
  const auto* source = static_cast<const std::uint8_t*>(bits);
  const int stride = WordAlignedStride(width, static_cast<int>(bitsPerPixel));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = source + static_cast<std::size_t>(y) * stride;
    if (bitsPerPixel == 1) {
      std::uint8_t* target = pixels->MonoRow(y);
      std::memcpy(target, row, static_cast<std::size_t>(pixels->MonoStride()));
      // Clears the bits past the width in the last byte: width 10 gives width & 7 = 2 and the mask
      // 0xFF << 6, cut to 0xC0, which keeps two pixels.
      if ((width & 7) != 0) {
        target[pixels->MonoStride() - 1] &= static_cast<std::uint8_t>(0xFF << (8 - (width & 7)));
      }
    } else {
      COLORREF* target = pixels->RgbRow(y);
      for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
        // The input bytes run blue, green, red, so they are reordered into RGB's red-first
        // arguments.
        target[x] = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
      }
    }
  }
  return NewBitmap(std::move(pixels));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  int bitsPerPixel = 24;
  if (dc != nullptr) {
    // The depth comes from the bitmap currently selected; an unknown surface fails before the size
    // is checked.
    const DeviceContext* surface = LookupSurface(dc);
    if (surface == nullptr) {
      return nullptr;
    }
    bitsPerPixel = surface->Source().BitsPerPixel();
  }
  if (width < 0 || height < 0) {
    return nullptr;
  }
  if (width == 0 || height == 0) {
    return NewBitmap(Bitmap::Create(1, 1, 1));
  }
  return NewBitmap(Bitmap::Create(width, height, bitsPerPixel));
}

int GetObjectA(HGDIOBJ object, int size, LPVOID out) {
  const Object* live = LookupLive(object);
  return live == nullptr ? 0 : live->Describe(size, out);
}

DWORD GetObjectType(HGDIOBJ object) {
  const Object* live = LookupLive(object);
  return live == nullptr ? 0 : live->Kind();
}

BOOL DeleteObject(HGDIOBJ object) {
  return DeleteLiveObject(object) ? TRUE : FALSE;
}

const Bitmap* BitmapOf(HBITMAP bitmap) {
  const BitmapObject* object = Lookup<BitmapObject>(bitmap);
  return object == nullptr ? nullptr : &object->Pixels();
}

Bitmap* MutableBitmapOf(HBITMAP bitmap) {
  BitmapObject* object = Lookup<BitmapObject>(bitmap);
  // The shared default bitmap is readable but never writable, which keeps it white.
  return object == nullptr || bitmap == DefaultBitmap() ? nullptr : &object->Pixels();
}

HBITMAP CreateBitmapHandle(Bitmap bitmap) {
  return NewBitmap(std::move(bitmap));
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  // Widths 0 and 1 are both stored as given, and GetObjectA reports the stored width.
  if (style != PS_SOLID || width < 0 || width > 1) {
    return nullptr;
  }
  return static_cast<HPEN>(AddObject(std::make_unique<PenObject>(width, colour)));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  return static_cast<HBRUSH>(AddObject(std::make_unique<BrushObject>(colour)));
}

HGDIOBJ GetStockObject(int index) {
  static std::once_flag once;
  // Registers the four default pens and brushes on the first call from any thread; other indexes
  // are found only if other code has registered them.
  std::call_once(once, AddDefaultStockObjects);
  return StockObject(index);
}

HDC CreateCompatibleDC(HDC dc) {
  // The given surface is only checked for validity; the new surface starts in the default state
  // and copies nothing from it.
  if (dc != nullptr && LookupSurface(dc) == nullptr) {
    return nullptr;
  }
  return AddSurface(std::make_unique<DeviceContext>());
}

BOOL DeleteDC(HDC dc) {
  // The surface taken out is destroyed when the returned pointer is dropped; null and unknown
  // handles give FALSE.
  return TakeSurface(dc) != nullptr ? TRUE : FALSE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DeviceContext* surface = LookupSurface(dc);
  return surface == nullptr ? nullptr : surface->Select(object);
}

HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
  const DeviceContext* surface = LookupSurface(dc);
  return surface == nullptr ? nullptr : surface->Current(kind);
}

}  // namespace gdi
