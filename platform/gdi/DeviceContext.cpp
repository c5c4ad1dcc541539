/*
 * A surface keeps one selected handle for each kind of object (bitmap, pen, brush, font). It holds
 * a selection count on each of them through ChangeSelection for as long as it stays selected. It
 * also caches the pen colour, the brush colour and the selected bitmap's pixels, so drawing does
 * not have to look them up. Select swaps a slot and refreshes the cache, Source reads whichever
 * bitmap is selected, and ClipBox and MakePainter bound drawing to the canvas. A surface still
 * holding the shared default bitmap has no canvas, so it draws nothing.
 */
#include "platform/gdi/internal/DeviceContext.h"

#include <algorithm>

#include "platform/gdi/internal/BitmapObject.h"
#include "platform/gdi/internal/BrushObject.h"
#include "platform/gdi/internal/ObjectTable.h"
#include "platform/gdi/internal/PenObject.h"

namespace gdi {
namespace {

// Private stock index of the default bitmap (GetStockObject does not hand it
// out; CreateCompatibleDC does).
constexpr int kDefaultBitmapIndex = 1000;

}  // namespace

// The bitmap is built once, on the first call: a 1x1, one-bit, white bitmap registered under a
// private stock index. Every call returns the same handle.
HBITMAP DefaultBitmap() {
  static const HBITMAP bitmap = [] {
    auto pixels = Bitmap::Create(1, 1, 1);
    pixels->Fill(RGB(255, 255, 255));
    AddStockObject(kDefaultBitmapIndex, std::make_unique<BitmapObject>(std::move(*pixels)));
    return static_cast<HBITMAP>(StockObject(kDefaultBitmapIndex));
  }();
  return bitmap;
}

// The colour cache starts out matching the stock black pen and white brush, so drawing before any
// Select already uses the right colours.
DeviceContext::DeviceContext()
    : m_bitmap(DefaultBitmap()),
      m_pen(GetStockObject(BLACK_PEN)),
      m_brush(GetStockObject(WHITE_BRUSH)),
      m_font(GetStockObject(SYSTEM_FONT)),
      m_penColour(RGB(0, 0, 0)),
      m_brushColour(RGB(255, 255, 255)) {
  // A stock lookup that yields null is skipped, so the destructor's matching release also skips it
  // and the counts stay balanced.
  for (HGDIOBJ object : {m_bitmap, m_pen, m_brush, m_font}) {
    if (object != nullptr) {
      ChangeSelection(object, +1, false);
    }
  }
}

// Releases the counts taken by the constructor or by Select, so the objects last selected can be
// deleted once the surface is gone.
DeviceContext::~DeviceContext() {
  for (HGDIOBJ object : {m_bitmap, m_pen, m_brush, m_font}) {
    if (object != nullptr) {
      ChangeSelection(object, -1, false);
    }
  }
}

HGDIOBJ DeviceContext::Select(HGDIOBJ object) {
  // An unknown or deleted handle fails here; the function returns null and leaves every slot and
  // cached value unchanged.
  Object* live = LookupLive(object);
  if (live == nullptr) {
    return nullptr;
  }
  // Step 1: find the slot of the object's kind.
  HGDIOBJ* slot = nullptr;
  // Only bitmaps ask for exclusive selection; pens, brushes and fonts may be selected into many
  // surfaces at once.
  bool exclusive = false;
  switch (live->Kind()) {
    case OBJ_BITMAP:
      slot = &m_bitmap;
      exclusive = true;
      break;
    case OBJ_PEN:
      slot = &m_pen;
      break;
    case OBJ_BRUSH:
      slot = &m_brush;
      break;
    case OBJ_FONT:
      slot = &m_font;
      break;
    default:
      return nullptr;
  }
  const HGDIOBJ previous = *slot;
  // Selecting the current object again returns it at once and leaves the counts untouched.
  if (previous == object) {
    return previous;
  }
  // Step 2: take the new selection (a bitmap may live in one surface only),
  // then give up the old one.
  if (!ChangeSelection(object, +1, exclusive)) {
    return nullptr;
  }
  if (previous != nullptr) {
    ChangeSelection(previous, -1, false);
  }
  *slot = object;
  // Step 3: cache what drawing reads on every pixel.
  switch (live->Kind()) {
    case OBJ_BITMAP:
      // The default bitmap gives a null canvas, which makes ClipBox empty and MakePainter return
      // nothing.
      m_canvas = object == DefaultBitmap() ? nullptr : &static_cast<BitmapObject*>(live)->Pixels();
      break;
    case OBJ_PEN:
      m_penColour = static_cast<PenObject*>(live)->Colour();
      break;
    case OBJ_BRUSH:
      m_brushColour = static_cast<BrushObject*>(live)->Colour();
      break;
    default:
      break;
  }
  return previous;
}

// Any kind other than the four slots yields null.
HGDIOBJ DeviceContext::Current(UINT kind) const {
  switch (kind) {
    case OBJ_BITMAP:
      return m_bitmap;
    case OBJ_PEN:
      return m_pen;
    case OBJ_BRUSH:
      return m_brush;
    case OBJ_FONT:
      return m_font;
    default:
      return nullptr;
  }
}

const Bitmap& DeviceContext::Source() const {
  // The selected bitmap cannot be deleted, so the lookup always succeeds.
  return Lookup<BitmapObject>(m_bitmap)->Pixels();
}

COLORREF DeviceContext::SetTextColour(COLORREF colour) {
  const COLORREF previous = m_textColour;
  // Only the low 24 bits are kept, so the high byte of the colour is always stored as zero.
  m_textColour = colour & 0x00FFFFFF;
  return previous;
}

COLORREF DeviceContext::SetBkColour(COLORREF colour) {
  const COLORREF previous = m_bkColour;
  m_bkColour = colour & 0x00FFFFFF;
  return previous;
}

int DeviceContext::SetBkMode(int mode) {
  // An unrecognised mode returns 0 and keeps the current mode.
  if (mode != TRANSPARENT && mode != OPAQUE) {
    return 0;
  }
  const int previous = m_bkMode;
  m_bkMode = mode;
  return previous;
}

RECT DeviceContext::ClipBox() const {
  if (m_canvas == nullptr) {
    return RECT{0, 0, 0, 0};
  }
  return RECT{0, 0, m_canvas->Width(), m_canvas->Height()};
}

std::optional<Painter> DeviceContext::MakePainter(const RECT* clip) {
  if (m_canvas == nullptr) {
    return std::nullopt;
  }
  // The box is the intersection of the canvas and the clip. For example, a 100x50 canvas with clip
  // {-10, 20, 200, 40} gives {0, 20, 100, 40}.
  RECT box = ClipBox();
  if (clip != nullptr) {
    box.left = std::max(box.left, clip->left);
    box.top = std::max(box.top, clip->top);
    box.right = std::min(box.right, clip->right);
    box.bottom = std::min(box.bottom, clip->bottom);
  }
  return Painter(*m_canvas, box);
}

}  // namespace gdi
