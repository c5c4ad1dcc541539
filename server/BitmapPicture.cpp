/*
 * Turns a platform bitmap into a Picture of the same size by packing each pixel's red, green and
 * blue bytes into one 0xRRGGBB colour.
 */
#include "server/BitmapPicture.h"

namespace orvane {

Picture PictureFromBitmap(const gdi::Bitmap& bitmap) {
  Picture picture(bitmap.Width(), bitmap.Height(), kWhite);
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const COLORREF colour = bitmap.Pixel(x, y);
      // For example, red 0x12, green 0x34 and blue 0x56 pack into 0x123456.
      picture.SetPixel(x, y,
                       (static_cast<Colour>(GetRValue(colour)) << 16) |
                           (static_cast<Colour>(GetGValue(colour)) << 8) | GetBValue(colour));
    }
  }
  return picture;
}

}  // namespace orvane
