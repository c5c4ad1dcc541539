#pragma once
// Picture objects: a component object around a bitmap, handed between the
// suite's modules through its dispatch interface (IPictureDisp). It answers
// IPicture for its type, handle and size, and IPersistStream for its
// persisted form (see PictureStream.h), which is how the display server
// reads the pixels of a picture it is given.
//
// A picture made with ownership of its bitmap deletes the bitmap exactly
// once, when its last reference goes; one made without leaves the bitmap to
// its creator, who must keep it alive as long as the picture is used.
// Palettes do not exist on this platform: a picture's palette is always null.

#include "platform/Types.h"
#include "platform/com/Com.h"
#include "platform/gdi/GdiObject.h"

struct HPALETTE__;
using HPALETTE = HPALETTE__*;

namespace gdi {

using OLE_HANDLE = UINT;
using OLE_XSIZE_HIMETRIC = LONG;
using OLE_YSIZE_HIMETRIC = LONG;

// Picture types.
inline constexpr SHORT PICTYPE_UNINITIALIZED = -1;
inline constexpr SHORT PICTYPE_NONE = 0;
inline constexpr SHORT PICTYPE_BITMAP = 1;

// What a picture is made of: PICTYPE_BITMAP with a bitmap, or PICTYPE_NONE
// for an empty picture.
struct PICTDESC {
  UINT cbSizeofstruct;  // sizeof(PICTDESC)
  UINT picType;
  struct {
    HBITMAP hbitmap;
    HPALETTE hpal;  // must be null
  } bmp;
};

struct IPicture : com::IUnknown {
  static constexpr com::IID kIid = com::MakeGuid("{7BF80980-BF32-101A-8BBB-00AA00300CAB}");
  using Base = com::IUnknown;

  // The bitmap's handle number (0 for an empty picture).
  virtual HRESULT get_Handle(OLE_HANDLE* handle) = 0;
  // Always 0.
  virtual HRESULT get_hPal(OLE_HANDLE* palette) = 0;
  virtual HRESULT get_Type(SHORT* type) = 0;
  // The size in hundredths of a millimetre at 96 pixels per inch.
  virtual HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) = 0;
  virtual HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) = 0;
};

inline constexpr com::IID IID_IPicture = IPicture::kIid;
// The picture's dispatch interface; members Handle (0), hPal (2), Type (3),
// Width (4) and Height (5), all read-only.
inline constexpr com::IID IID_IPictureDisp =
    com::MakeGuid("{7BF80981-BF32-101A-8BBB-00AA00300CAB}");
using IPictureDisp = com::IDispatch;
// The class a picture's persisted form names.
inline constexpr com::CLSID CLSID_StdPicture =
    com::MakeGuid("{0BE35204-8F91-11CE-9DE3-00AA004BB851}");

// A new picture answering `iid`. `desc` null makes an uninitialised picture
// that only IPersistStream::Load fills. With `own` TRUE the picture takes
// over the bitmap when the call succeeds; on failure it stays the caller's.
// E_INVALIDARG for a wrong size, an unknown type, a handle that is no live
// bitmap, or a palette.
HRESULT OleCreatePictureIndirect(PICTDESC* desc, com::REFIID iid, BOOL own, void** object);

}  // namespace gdi
