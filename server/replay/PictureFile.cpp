#include "server/replay/PictureFile.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "server/replay/PbmReader.h"

namespace replay {

bool LoadPicture(const std::filesystem::path& file, Picture& picture, std::string& error) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    error = "cannot open " + file.string();
    return false;
  }
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(stream)),
                                         std::istreambuf_iterator<char>());
  if (bytes.size() >= 2 && bytes[0] == 'P') {
    if (!ReadPbm(bytes, picture, error)) {
      error = file.string() + ": " + error;
      return false;
    }
    return true;
  }
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    error = file.string() + ": BMP files need the platform's BMP reader, not in this build yet";
    return false;
  }
  error = file.string() + ": neither a BMP nor a PBM file";
  return false;
}

}  // namespace replay
