#include "server/replay/PictureFile.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/gdi/BmpFile.h"
#include "platform/gdi/PbmFile.h"
#include "server/BitmapPicture.h"

namespace replay {

bool PictureFromFileBytes(std::span<const std::uint8_t> bytes, orvane::Picture& picture,
                          std::string& error) {
  gdi::BitmapResult result;
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    result = gdi::ReadBmp(bytes);
  } else if (bytes.size() >= 2 && bytes[0] == 'P' && (bytes[1] == '1' || bytes[1] == '4')) {
    result = gdi::ReadPbm(bytes);
  } else {
    error = "neither a BMP nor a PBM (P1, P4) file";
    return false;
  }
  if (!result) {
    error = result.error;
    return false;
  }
  picture = orvane::PictureFromBitmap(*result.bitmap);
  return true;
}

bool LoadPicture(const std::filesystem::path& file, orvane::Picture& picture, std::string& error) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    error = "cannot open " + file.string();
    return false;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(stream)),
                                        std::istreambuf_iterator<char>());
  if (!PictureFromFileBytes(bytes, picture, error)) {
    error = file.string() + ": " + error;
    return false;
  }
  return true;
}

}  // namespace replay
