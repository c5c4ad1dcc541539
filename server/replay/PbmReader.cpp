/*
 * Reads a PBM file's bytes into a Picture: ReadPbm checks the two-byte magic, then a Cursor over
 * the bytes after it reads the width and height, skipping white space and '#' comments. The pixels
 * are then taken either as packed bits (P4) or as digits (P1). `picture` is assigned only at the
 * end, so every failure leaves it as it was and fills `error`.
 */
#include "server/replay/PbmReader.h"

#include <cctype>
#include <cstddef>

namespace replay {
namespace {

// A read position over a byte span; Take does no bounds check, so every caller tests AtEnd first.
class Cursor {
 public:
  explicit Cursor(std::span<const unsigned char> bytes) : m_bytes(bytes) {}

  bool AtEnd() const { return m_at >= m_bytes.size(); }
  std::size_t Position() const { return m_at; }

  // Skips white space and comments ('#' to the end of the line).
  void SkipSpace() {
    while (!AtEnd()) {
      if (m_bytes[m_at] == '#') {
        // The line ending is left in place; the next pass of the outer loop skips it as white
        // space.
        while (!AtEnd() && m_bytes[m_at] != '\n' && m_bytes[m_at] != '\r') {
          ++m_at;
        }
      } else if (std::isspace(m_bytes[m_at]) != 0) {
        ++m_at;
      } else {
        return;
      }
    }
  }

  // A decimal number of at most kMaxPictureSide; false when there is none
  // or it is too large.
  bool Number(int& value) {
    SkipSpace();
    if (AtEnd() || std::isdigit(m_bytes[m_at]) == 0) {
      return false;
    }
    long long number = 0;
    while (!AtEnd() && std::isdigit(m_bytes[m_at]) != 0) {
      number = number * 10 + (m_bytes[m_at] - '0');
      // Checked after every digit, so the value never grows past 4096 before refusing: "4096"
      // passes, "4097" fails on its last digit, and no long digit run can overflow.
      if (number > kMaxPictureSide) {
        return false;
      }
      ++m_at;
    }
    value = static_cast<int>(number);
    return true;
  }

  unsigned char Take() { return m_bytes[m_at++]; }

 private:
  std::span<const unsigned char> m_bytes;
  std::size_t m_at = 0;
};

}  // namespace

bool ReadPbm(std::span<const unsigned char> bytes, Picture& picture, std::string& error) {
  if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '1' && bytes[1] != '4')) {
    error = "not a PBM file (P1 or P4)";
    return false;
  }
  const bool raw = bytes[1] == '4';
  Cursor cursor(bytes.subspan(2));
  int width = 0;
  int height = 0;
  if (!cursor.Number(width) || !cursor.Number(height)) {
    error = "PBM size missing or larger than 4096";
    return false;
  }
  if (width == 0 || height == 0) {
    error = "PBM picture without pixels";
    return false;
  }
  Picture result(width, height, kWhite);
  if (raw) {
    // Exactly one white-space byte separates the header from the bits.
    if (cursor.AtEnd() || std::isspace(cursor.Take()) == 0) {
      error = "PBM header not followed by white space";
      return false;
    }
    const std::size_t stride = (static_cast<std::size_t>(width) + 7) / 8;
    // The cursor counts from the subspan after the magic, hence the 2: for "P4 8 2\n" the cursor
    // stands at 5 after Take, so the bits start at byte 7.
    const std::size_t start = 2 + cursor.Position();
    // start never exceeds bytes.size(), since the cursor stayed in range, so the subtraction
    // cannot wrap; bytes beyond the last row are ignored.
    if (bytes.size() - start < stride * static_cast<std::size_t>(height)) {
      error = "PBM pixel data too short";
      return false;
    }
    for (int y = 0; y < height; ++y) {
      const unsigned char* row = bytes.data() + start + stride * y;
      for (int x = 0; x < width; ++x) {
        // Bits run most significant first within each byte: x = 9 reads byte 1 with mask 0x40.
        if ((row[x / 8] & (0x80 >> (x % 8))) != 0) {
          result.SetPixel(x, y, kBlack);
        }
      }
    }
  } else {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Digits may stand with or without white space between them: "0110" gives four pixels.
        cursor.SkipSpace();
        if (cursor.AtEnd()) {
          error = "PBM pixel data too short";
          return false;
        }
        const unsigned char digit = cursor.Take();
        if (digit != '0' && digit != '1') {
          error = "PBM pixel is neither 0 nor 1";
          return false;
        }
        if (digit == '1') {
          result.SetPixel(x, y, kBlack);
        }
      }
    }
  }
  picture = std::move(result);
  return true;
}

}  // namespace replay
