#pragma once
// The control's holder for a picture object a client hands to SetBitmap: it
// reads the picture's pixels the one way every picture offers, by saving the
// picture in its persisted form and reading the bitmap file inside.

#include <optional>
#include <string>

#include "platform/com/Com.h"
#include "platform/gdi/Bitmap.h"

namespace orvane {

struct HeldPicture {
  // S_OK with a bitmap, or the failure's code and text.
  HRESULT hr = com::S_OK;
  std::string error;
  std::optional<gdi::Bitmap> bitmap;
};

// Steps 1 to 3 of showing a picture: wraps `picture`, saves it into a
// memory stream in its persisted form, skips the form's header and reads the
// rest as a bitmap file. No picture, a picture that is not a bitmap and a
// damaged stream give E_UNEXPECTED; a save that fails with a code of its
// own gives that code. The picture is not kept.
HeldPicture ReadHeldPicture(com::IDispatch* picture);

}  // namespace orvane
