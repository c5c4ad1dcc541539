#pragma once
// One frame of a client's screen: a memory surface compatible with the
// screen holding the client's background bitmap, drawn on, then handed to
// the server as a picture object (Display.h). Nothing of it outlives the
// frame.
//
// Who frees the bitmap: once the canvas has been wrapped in a picture, the
// picture owns the bitmap and frees it when its last reference goes, which
// is after the surface has given the bitmap back and been deleted (a bitmap
// still selected into a surface cannot be freed). A canvas never handed
// over frees its background itself. Either way exactly once.

#include "platform/Types.h"
#include "platform/com/Com.h"

namespace clientkit {

// A picture object of type bitmap around `bitmap`, without a palette,
// owning the bitmap; its dispatch interface, or null when the picture
// cannot be made (the bitmap then stays the caller's).
com::Ptr<com::IDispatch> MakeBitmapPicture(HBITMAP bitmap);

class CanvasSurface {
 public:
  // Memory surface compatible with the screen, background bitmap
  // `backgroundId` loaded from `module`'s resources (null = the module that
  // the client toolkit is linked into: the program, or the plug-in library)
  // and selected. A background that cannot be loaded leaves the surface's
  // default 1 × 1 bitmap, and drawing proceeds on that.
  explicit CanvasSurface(int backgroundId, HINSTANCE module = nullptr);
  // Selects the old bitmap back, deletes the surface, then releases the
  // picture (if one was made), which frees the bitmap.
  ~CanvasSurface();
  CanvasSurface(const CanvasSurface&) = delete;
  CanvasSurface& operator=(const CanvasSurface&) = delete;

  HDC Dc() const { return m_dc; }
  // The background bitmap (null when it could not be loaded).
  HBITMAP Background() const { return m_background; }

  // The picture of the bitmap now selected into the surface, made at the
  // first call and owning that bitmap; later calls give the same picture,
  // so a canvas sent twice sends one picture twice. Null when no picture
  // can be made. The picture belongs to the canvas (no reference added).
  com::IDispatch* Picture();

 private:
  HDC m_dc = nullptr;
  HBITMAP m_background = nullptr;
  HGDIOBJ m_oldBitmap = nullptr;
  HBITMAP m_pictureBitmap = nullptr;  // the bitmap the picture owns
  com::Ptr<com::IDispatch> m_picture;
};

}  // namespace clientkit
