#include "clientkit/CanvasSurface.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/shell/Shell.h"

namespace clientkit {
namespace {

// The module the toolkit is linked into: the client program, or the plug-in
// library whose resources hold the client's background.
HINSTANCE OwnModule() {
  static const char anchor = 0;
  return shell::ModuleFromAddress(&anchor);
}

}  // namespace

com::Ptr<com::IDispatch> MakeBitmapPicture(HBITMAP bitmap) {
  gdi::PICTDESC desc{};
  desc.cbSizeofstruct = sizeof desc;
  desc.picType = static_cast<UINT>(gdi::PICTYPE_BITMAP);
  desc.bmp.hbitmap = bitmap;
  desc.bmp.hpal = nullptr;
  com::Ptr<com::IDispatch> picture;
  if (com::FAILED(
          gdi::OleCreatePictureIndirect(&desc, gdi::IID_IPictureDisp, TRUE, picture.PutVoid()))) {
    return nullptr;
  }
  return picture;
}

CanvasSurface::CanvasSurface(int backgroundId, HINSTANCE module)
    : m_dc(gdi::CreateCompatibleDC(nullptr)),
      m_background(gdi::LoadBitmapA(module != nullptr ? module : OwnModule(),
                                    gdi::MAKEINTRESOURCEA(static_cast<WORD>(backgroundId)))) {
  if (m_dc != nullptr && m_background != nullptr) {
    m_oldBitmap = gdi::SelectObject(m_dc, m_background);
  }
}

CanvasSurface::~CanvasSurface() {
  // 1. The surface gives its bitmap back and goes.
  if (m_oldBitmap != nullptr) gdi::SelectObject(m_dc, m_oldBitmap);
  if (m_dc != nullptr) gdi::DeleteDC(m_dc);
  // 2. The picture goes and frees the bitmap it owns.
  m_picture.Reset();
  // 3. A background that no picture took is freed here.
  if (m_background != nullptr && m_background != m_pictureBitmap) {
    gdi::DeleteObject(m_background);
  }
}

com::IDispatch* CanvasSurface::Picture() {
  if (!m_picture && m_dc != nullptr) {
    const auto bitmap = static_cast<HBITMAP>(gdi::GetCurrentObject(m_dc, OBJ_BITMAP));
    m_picture = MakeBitmapPicture(bitmap);
    if (m_picture) m_pictureBitmap = bitmap;
  }
  return m_picture.Get();
}

}  // namespace clientkit
