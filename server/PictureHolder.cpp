/*
 * Turns the object handed to SetBitmap into a bitmap. It checks that the object persists to a
 * stream and, if it reports a picture type, that the type is bitmap. It then saves the object into
 * a memory stream and parses the bytes. Each failure returns an HRESULT with error text and no
 * bitmap set.
 */
#include "server/internal/PictureHolder.h"

#include "platform/gdi/Picture.h"
#include "platform/gdi/PictureStream.h"

namespace orvane {
namespace {

HeldPicture Failed(HRESULT hr, std::string error) {
  HeldPicture held;
  held.hr = hr;
  held.error = std::move(error);
  return held;
}

}  // namespace

HeldPicture ReadHeldPicture(com::IDispatch* picture) {
  // Step 1: the holder wraps the picture; it must be one.
  if (picture == nullptr) return Failed(com::E_UNEXPECTED, "SetBitmap was given no picture");
  com::Ptr<com::IDispatch> given(picture);
  com::Ptr<com::IPersistStream> persist = given.As<com::IPersistStream>();
  if (!persist) {
    return Failed(com::E_UNEXPECTED, "SetBitmap was given an object that is no picture");
  }
  // An object that persists but has no IPicture skips the type check and is judged only by what
  // the stream holds.
  if (com::Ptr<gdi::IPicture> typed = given.As<gdi::IPicture>()) {
    SHORT type = gdi::PICTYPE_UNINITIALIZED;
    // If get_Type fails, the message reports the type still at its uninitialized value.
    if (com::FAILED(typed->get_Type(&type)) || type != gdi::PICTYPE_BITMAP) {
      return Failed(com::E_UNEXPECTED, "SetBitmap was given a picture of type " +
                                           std::to_string(type) + ", not a bitmap");
    }
  }

  // Step 2: the persisted form, into a memory stream.
  com::Ptr<com::MemoryStream> stream = com::MemoryStream::Create();
  const HRESULT saved = persist->Save(stream.Get(), FALSE);
  if (com::FAILED(saved)) {
    return Failed(saved, "the picture could not be saved: " + com::ResultText(saved));
  }

  // Step 3: past the 8-byte header, a bitmap file.
  gdi::BitmapResult read = gdi::ReadPictureStream(stream->Bytes());
  if (!read) return Failed(com::E_UNEXPECTED, read.error);
  HeldPicture held;
  held.bitmap = std::move(read.bitmap);
  return held;
}

}  // namespace orvane
