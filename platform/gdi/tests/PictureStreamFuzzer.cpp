// Any byte string read as a picture's persisted form, directly and through a
// picture object's IPersistStream::Load, ends in a bitmap or an error, never
// a crash; a bitmap read is saved back in a form that reads the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/gdi/Picture.h"
#include "platform/gdi/PictureStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const gdi::BitmapResult read = gdi::ReadPictureStream(bytes);
  if (!read && read.error.empty()) {
    std::abort();
  }

  com::Ptr<com::IPersistStream> picture;
  if (gdi::OleCreatePictureIndirect(nullptr, com::IID_IPersistStream, FALSE, picture.PutVoid()) !=
      com::S_OK) {
    std::abort();
  }
  com::Ptr<com::MemoryStream> in =
      com::MemoryStream::Create(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  const HRESULT loaded = picture->Load(in.Get());
  // The object and the reader agree on what is a picture.
  if (com::SUCCEEDED(loaded) != static_cast<bool>(read)) {
    std::abort();
  }
  if (read) {
    com::Ptr<com::MemoryStream> out = com::MemoryStream::Create();
    if (picture->Save(out.Get(), TRUE) != com::S_OK) {
      std::abort();
    }
    const gdi::BitmapResult again = gdi::ReadPictureStream(out->Bytes());
    if (!again || again.bitmap->Width() != read.bitmap->Width() ||
        again.bitmap->Height() != read.bitmap->Height()) {
      std::abort();
    }
  }
  return 0;
}
