#include "clientkit/Display.h"

#include "platform/gdi/Gdi.h"

namespace clientkit {

void SendCanvasToDisplay(COrvaneX& server, CanvasSurface& canvas) {
  if (com::IDispatch* picture = canvas.Picture()) {
    server.SetBitmap(picture);  // a dispatch error is deliberately dropped
  }
}

bool SendCanvasToDisplayTwice(COrvaneX& server, CanvasSurface& canvas) {
  com::IDispatch* picture = canvas.Picture();
  if (picture == nullptr) return false;
  if (com::FAILED(server.SetBitmap(picture))) return false;
  return com::SUCCEEDED(server.SetBitmap(picture));
}

void SendBlankPicture(COrvaneX& server) {
  const HDC dc = gdi::CreateCompatibleDC(nullptr);
  if (dc == nullptr) return;
  const auto bitmap = static_cast<HBITMAP>(gdi::GetCurrentObject(dc, OBJ_BITMAP));
  com::Ptr<com::IDispatch> picture = MakeBitmapPicture(bitmap);
  if (picture) server.SetBitmap(picture.Get());  // a dispatch error is deliberately dropped
  // The surface goes first, then the picture (the default bitmap is shared
  // by every fresh surface and is never freed).
  gdi::DeleteDC(dc);
  picture.Reset();
}

}  // namespace clientkit
