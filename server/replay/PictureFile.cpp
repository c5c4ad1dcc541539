/*
 * Both entry points pass the platform reader's result to ToPicture. On failure it copies the
 * reader's error text and leaves `picture` unchanged; otherwise it converts the bitmap into a
 * Picture.
 */
#include "server/replay/PictureFile.h"

#include "platform/gdi/PictureFile.h"
#include "server/BitmapPicture.h"

namespace replay {
namespace {

bool ToPicture(const gdi::BitmapResult& read, orvane::Picture& picture, std::string& error) {
  if (!read) {
    error = read.error;
    return false;
  }
  picture = orvane::PictureFromBitmap(*read.bitmap);
  return true;
}

}  // namespace

bool PictureFromFileBytes(std::span<const std::uint8_t> bytes, orvane::Picture& picture,
                          std::string& error) {
  return ToPicture(gdi::ReadPicture(bytes), picture, error);
}

bool LoadPicture(const std::filesystem::path& file, orvane::Picture& picture, std::string& error) {
  return ToPicture(gdi::ReadPictureFile(file), picture, error);
}

}  // namespace replay
