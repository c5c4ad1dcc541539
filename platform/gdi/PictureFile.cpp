/*
 * Reads pictures in BMP, PBM or PNG form into a bitmap. ReadPictureFile loads a file into memory
 * up to a size limit, ReadPicture picks the decoder from the first bytes, and ReadPng decodes
 * through libpng's simplified API into 24-bit RGB pixels.
 */
#include "platform/gdi/PictureFile.h"

#include <png.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/gdi/internal/PbmFile.h"

namespace gdi {

BitmapResult ReadPng(std::span<const std::uint8_t> data) {
  BitmapResult result;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, data.data(), data.size()) == 0) {
    result.error = std::string("damaged PNG file: ") + image.message;
    return result;
  }
  if (image.width == 0 || image.height == 0 || image.width > kMaxBmpSide ||
      image.height > kMaxBmpSide) {
    png_image_free(&image);
    result.error = "PNG picture of " + std::to_string(image.width) + " x " +
                   std::to_string(image.height) + " pixels is larger than " +
                   std::to_string(kMaxBmpSide) + " on a side";
    return result;
  }
  // The format must be set before PNG_IMAGE_SIZE, which sizes the buffer for it: 3 bytes per pixel
  // with rows packed, matching the row stride of 0 passed below.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  const png_color white{255, 255, 255};
  // Any alpha is composed over the white background given here.
  if (png_image_finish_read(&image, &white, pixels.data(), 0, nullptr) == 0) {
    result.error = std::string("damaged PNG file: ") + image.message;
    png_image_free(&image);
    return result;
  }
  const int width = static_cast<int>(image.width);
  const int height = static_cast<int>(image.height);
  std::optional<Bitmap> bitmap = Bitmap::Create(width, height, 24);
  if (!bitmap) {
    result.error = "PNG picture too large";
    return result;
  }
  const png_byte* at = pixels.data();
  for (int y = 0; y < height; ++y) {
    // Pixels arrive in row order, three bytes each, so one pointer walks the whole buffer.
    for (int x = 0; x < width; ++x, at += 3) bitmap->SetPixel(x, y, RGB(at[0], at[1], at[2]));
  }
  result.bitmap = std::move(bitmap);
  return result;
}

BitmapResult ReadPicture(std::span<const std::uint8_t> data) {
  // Only leading bytes are compared, and data shorter than a signature never matches it.
  auto startsWith = [&](std::initializer_list<std::uint8_t> magic) {
    return data.size() >= magic.size() && std::equal(magic.begin(), magic.end(), data.begin());
  };
  if (startsWith({'B', 'M'})) return ReadBmp(data);
  if (startsWith({'P', '1'}) || startsWith({'P', '4'})) return ReadPbm(data);
  if (startsWith({0x89, 'P', 'N', 'G'})) return ReadPng(data);
  BitmapResult result;
  result.error = "not a BMP, PBM or PNG picture";
  return result;
}

BitmapResult ReadPictureFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  BitmapResult result;
  if (!in) {
    result.error = "cannot open '" + path.string() + "'";
    return result;
  }
  // No picture this tool takes is larger; a bigger file is not read whole.
  constexpr std::size_t kMaxFileSize = 64u << 20;
  std::vector<std::uint8_t> data;
  char buffer[64 * 1024];
  // The last read fails at end of file yet may still have filled part of the buffer, which gcount
  // reports, so the loop keeps that tail.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    data.insert(data.end(), buffer, buffer + in.gcount());
    // The check follows each append, so at most one 64 KiB chunk past the limit is held before
    // reading stops.
    if (data.size() > kMaxFileSize) {
      result.error = "'" + path.string() + "' is larger than any picture (64 MiB)";
      return result;
    }
  }
  result = ReadPicture(data);
  // Decoder errors gain the file name in front.
  if (!result) result.error = "'" + path.string() + "': " + result.error;
  return result;
}

}  // namespace gdi
