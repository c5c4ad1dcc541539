/*
 * Writes the glass as a one-bit grayscale PNG. WritePngSnapshot packs the pixels, turned by 180°,
 * into rows of 16 bytes and the LEDs into a digit string. Encode then hands both to libpng through
 * a FILE opened on a ".part" file, which is renamed onto the target only when encoding and closing
 * both succeed.
 */
#include "devices/lcdmodule/varnex-lcd/PngSnapshot.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace lcdmodule {
namespace {

// libpng reports errors by longjmp; keep everything with a destructor out of
// the function that calls setjmp.
bool Encode(std::FILE* file, const std::vector<png_byte>& rows, const char* ledText,
            std::string& error) {
  // No error callbacks are given, so libpng's default error handling longjmps back to the setjmp
  // below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) {
    error = "cannot start the PNG encoder";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // setjmp returns 0 on the first pass; a later libpng failure jumps back here with a non-zero
  // value and takes the same cleanup path.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    error = "the PNG encoder failed";
    return false;
  }
  png_init_io(png, file);
  // Bit depth 1 in gray: a set bit is white and a clear bit black, which is why lit pixels are
  // left at 0.
  png_set_IHDR(png, info, kGlassWidth, kGlassHeight, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_text text{};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  text.key = const_cast<char*>("LEDs");
  text.text = const_cast<char*>(ledText);
  png_set_text(png, info, &text, 1);
  png_write_info(png, info);
  // 128 pixels at 8 a byte gives 16 bytes a row.
  constexpr int kStride = kGlassWidth / 8;
  for (int y = 0; y < kGlassHeight; ++y) {
    png_write_row(png, rows.data() + static_cast<std::size_t>(y) * kStride);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePngSnapshot(const std::filesystem::path& path, const Glass& glass,
                      const std::array<bool, kLedCount>& leds, std::string& error) {
  // Step 1: the rows as a viewer sees them; a set bit is white (dark pixel).
  constexpr int kStride = kGlassWidth / 8;
  // Starts all zero, that is all black; only dark pixels get their bit set.
  std::vector<png_byte> rows(std::size_t{kStride} * kGlassHeight, 0);
  for (int y = 0; y < kGlassHeight; ++y) {
    for (int x = 0; x < kGlassWidth; ++x) {
      // The picture's (x, y) reads the device's (127 − x, 63 − y), so (0, 0) takes device pixel
      // (127, 63); bits fill from the top one, so x = 9 sets 0x40 in byte 1 of the row.
      if (!glass.Lit(kGlassWidth - 1 - x, kGlassHeight - 1 - y)) {
        rows[y * kStride + x / 8] |= static_cast<png_byte>(0x80 >> (x % 8));
      }
    }
  }
  // The extra zero byte ends the string the text chunk reads.
  char ledText[kLedCount + 1] = {};
  for (int i = 0; i < kLedCount; ++i) {
    ledText[i] = leds[i] ? '1' : '0';
  }

  // Step 2: encode into a temporary file beside the target, then rename.
  std::filesystem::path temporary = path;
  temporary += ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write '" + temporary.native() + "': " + std::strerror(errno);
    return false;
  }
  bool ok = Encode(file, rows, ledText, error);
  if (!ok) {
    // Encode's own message gets the file name put in front of it.
    error = "cannot write '" + temporary.native() + "': " + error;
  }
  // Buffered data may only fail to reach the disk at fclose, so its result counts too; an earlier
  // error message is kept rather than overwritten.
  if (std::fclose(file) != 0 && ok) {
    error = "cannot write '" + temporary.native() + "': " + std::strerror(errno);
    ok = false;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot rename '" + temporary.native() + "' to '" + path.native() +
            "': " + std::strerror(errno);
    ok = false;
  }
  // On any failure the part file is removed and the target is left as it was.
  if (!ok) {
    std::remove(temporary.c_str());
  }
  return ok;
}

}  // namespace lcdmodule
