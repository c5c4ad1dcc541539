// PBM pictures for the replay tool: both forms, comments, row padding, and
// the files it must refuse.

#include <gtest/gtest.h>

#include <string>

#include "server/replay/PbmReader.h"

namespace {

// Wraps the string's bytes as an unsigned-char span, so cases can be plain literals, raw ones
// given an explicit length.
bool Read(const std::string& bytes, Picture& picture, std::string& error) {
  return replay::ReadPbm({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()},
                         picture, error);
}

// All white, with each listed (x, y) set black.
Picture Expected(int width, int height, std::initializer_list<std::pair<int, int>> black) {
  Picture picture(width, height, kWhite);
  for (auto [x, y] : black) {
    picture.SetPixel(x, y, kBlack);
  }
  return picture;
}

TEST(PbmReaderTest, ReadsBothForms) {
  struct Case {
    const char* name;
    std::string bytes;
    Picture expected;
  };
  // Plain case: row 0 has spaced digits, row 1 packed ones, and comments follow the magic and the
  // size. Raw case: width 10 needs 2 bytes per row; FF C0 sets columns 0..9, and 80 40 sets
  // columns 0 and 9. The six low bits of each second byte are padding.
  const Case cases[] = {
      {"plain, comments and packed digits", "P1\n# made by hand\n3 2 # size\n1 0 1\n010\n",
       Expected(3, 2, {{0, 0}, {2, 0}, {1, 1}})},
      {"raw, rows padded to whole bytes", std::string("P4\n10 2\n\xFF\xC0\x80\x40", 12),
       Expected(10, 2,
                {{0, 0},
                 {1, 0},
                 {2, 0},
                 {3, 0},
                 {4, 0},
                 {5, 0},
                 {6, 0},
                 {7, 0},
                 {8, 0},
                 {9, 0},
                 {0, 1},
                 {9, 1}})},
      {"raw, one pixel", std::string("P4 1 1\n\x80", 8), Expected(1, 1, {{0, 0}})},
  };
  // A failed read stops this test with the case name and the reader's reason.
  for (const Case& c : cases) {
    Picture picture;
    std::string error;
    ASSERT_TRUE(Read(c.bytes, picture, error)) << c.name << ": " << error;
    EXPECT_EQ(picture, c.expected) << c.name;
  }
}

TEST(PbmReaderTest, RefusesBrokenFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
  };
  // Error texts must match exactly. In "raw data short", 16 × 2 needs 4 bytes but only 3 follow.
  const Case cases[] = {
      {"another format", "P2\n1 1\n0\n", "not a PBM file (P1 or P4)"},
      {"empty", "", "not a PBM file (P1 or P4)"},
      {"size missing", "P1\n3\n", "PBM size missing or larger than 4096"},
      {"too large", "P4\n4097 1\n", "PBM size missing or larger than 4096"},
      {"no pixels", "P1\n0 5\n", "PBM picture without pixels"},
      {"plain data short", "P1\n2 2\n1 0 1\n", "PBM pixel data too short"},
      {"plain bad digit", "P1\n2 1\n1 2\n", "PBM pixel is neither 0 nor 1"},
      {"raw data short", "P4\n16 2\nabc", "PBM pixel data too short"},
      {"raw without separator", "P4\n8 1", "PBM header not followed by white space"},
  };
  // EXPECT rather than ASSERT, so every refused case is reported in one run.
  for (const Case& c : cases) {
    Picture picture;
    std::string error;
    EXPECT_FALSE(Read(c.bytes, picture, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

}  // namespace
