// The picker's screen drawn on a test canvas: the icon bitmaps against
// their rows, the row geometry of every maxRows with icon, inset and mark,
// paging, shortening and the empty folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "apps/quorbit/FileBrowser.h"
#include "apps/quorbit/PickerScreen.h"
#include "apps/quorbit/tests/BrowserTree.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/shell/Shell.h"
#include "testing/TestCanvas.h"

namespace {

using quorbit::FileBrowser;
using testing_env::TestCanvas;

HINSTANCE TestModule() {
  return shell::ModuleFromAddress(reinterpret_cast<const void*>(&TestModule));
}

// The icons as their rows give them: hexadecimal, leftmost pixel in the most
// significant bit, a set bit black.
const std::map<int, std::pair<int, std::vector<const char*>>>& IconRows() {
  static const std::map<int, std::pair<int, std::vector<const char*>>> rows = {
      {133,
       {16,
        {"0000", "0000", "3C00", "43FF", "4001", "FFFD", "D555", "AAAD", "D557", "AAAB", "5557",
         "6AAB", "5555", "7FFF", "0000", "0000"}}},
      {136,
       {12, {"380", "47E", "401", "FFF", "D57", "AAB", "D57", "AAB", "555", "6AB", "555", "7FF"}}},
      {137, {8, {"30", "4F", "41", "FF", "D7", "AB", "55", "7F"}}},
      {138, {6, {"60", "9C", "84", "FC", "54", "7C"}}},
      {139,
       {16,
        {"0180", "03C8", "067C", "0C64", "1988", "331C", "6C16", "D813", "D813", "6866", "30CC",
         "3318", "6630", "5E60", "73C0", "0180"}}},
      {140,
       {12, {"060", "096", "11A", "264", "48A", "909", "909", "512", "264", "488", "590", "660"}}},
      {141, {8, {"1A", "2D", "52", "A3", "65", "4A", "54", "68"}}},
  };
  return rows;
}

bool IconBlack(int id, int x, int y) {
  const auto& [size, rows] = IconRows().at(id);
  const std::string row = rows.at(static_cast<size_t>(y));
  const unsigned long bits = std::stoul(row, nullptr, 16);
  return ((bits >> (row.size() * 4 - 1 - static_cast<size_t>(x))) & 1) != 0;
}

// A browser showing a folder of the given names (a trailing "/" makes a
// folder), at `maxRows` with entry `selected` selected and its page chosen.
FileBrowser Showing(const std::vector<std::string>& names, int maxRows, int selected) {
  const auto dir = testing_env::MakeDir("screen");
  for (const auto& name : names) {
    if (name.ends_with("/")) {
      std::filesystem::create_directories(dir / name);
    } else {
      quorbit_test::Touch(dir / name);
    }
  }
  FileBrowser browser;
  browser.startDir = dir.string();
  browser.maxRows = maxRows;
  browser.selIndex = selected;
  browser.LoadDirectory();
  browser.ClampSelection();
  browser.PageToSelection();
  return browser;
}

// Black pixels in the rectangle (right and bottom excluded, cut to the canvas).
int BlackIn(const TestCanvas& canvas, int left, int top, int right, int bottom) {
  int count = 0;
  right = std::min(right, 128);
  bottom = std::min(bottom, 64);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) count += canvas.Black(x, y) ? 1 : 0;
  }
  return count;
}

TEST(PickerScreen, IconBitmapsAreTheirRows) {
  for (const auto& [id, icon] : IconRows()) {
    const HBITMAP bitmap =
        gdi::LoadBitmapA(TestModule(), gdi::MAKEINTRESOURCEA(static_cast<WORD>(id)));
    ASSERT_NE(bitmap, nullptr) << id;
    const gdi::Bitmap& pixels = *gdi::BitmapOf(bitmap);
    ASSERT_EQ(pixels.Width(), icon.first) << id;
    ASSERT_EQ(pixels.Height(), icon.first) << id;
    for (int y = 0; y < icon.first; ++y) {
      for (int x = 0; x < icon.first; ++x) {
        EXPECT_EQ(pixels.IsBlack(x, y), IconBlack(id, x, y)) << id << " at " << x << "," << y;
      }
    }
    gdi::DeleteObject(bitmap);
  }
}

TEST(PickerScreen, RowsIconsInsetsAndMarkForEveryMaxRows) {
  struct Case {
    int maxRows;
    int rowHeight;
    int folderIcon;
    int noteIcon;  // 0: none
    int inset;
  } cases[] = {
      {2, 27, 133, 139, 5}, {3, 18, 133, 139, 1}, {4, 13, 136, 140, 0}, {5, 10, 137, 141, 1},
      {6, 9, 137, 141, 0},  {7, 7, 138, 0, 0},    {8, 6, 138, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("maxRows " + std::to_string(c.maxRows));
    const int h = c.rowHeight;
    ASSERT_EQ(quorbit::RowHeight(c.maxRows), h);
    // Rows: a folder (selected), a note, a plain file.
    const FileBrowser browser = Showing({"a/", "b.mp3", "c.txt"}, c.maxRows, 0);
    TestCanvas canvas;
    quorbit::DrawPage(canvas.Dc(), browser, TestModule());

    // The folder icon in row 0, the note (or nothing) in row 1, nothing for
    // the plain file in row 2: black and white pixels alike.
    const int size = IconRows().at(c.folderIcon).first;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        ASSERT_EQ(canvas.Black(h + c.inset + x, 10 + c.inset + y), IconBlack(c.folderIcon, x, y))
            << x << "," << y << "\n"
            << canvas.Art();
      }
    }
    if (c.noteIcon != 0) {
      const int note = IconRows().at(c.noteIcon).first;
      for (int y = 0; y < note; ++y) {
        for (int x = 0; x < note; ++x) {
          ASSERT_EQ(canvas.Black(h + c.inset + x, 10 + h + c.inset + y),
                    IconBlack(c.noteIcon, x, y));
        }
      }
    } else {
      EXPECT_EQ(BlackIn(canvas, h, 10 + h, 2 * h, 10 + 2 * h), 0);
    }
    EXPECT_EQ(BlackIn(canvas, h, 10 + 2 * h, 2 * h, 10 + 3 * h), 0);

    // The mark: a disc in the mark column of row 0 only, inside its box
    // x 3 .. h−2, y 12 .. h+7; its middle row solid.
    const int middle = (12 + 7 + h) / 2;
    for (int x = 3; x <= h - 2; ++x) EXPECT_TRUE(canvas.Black(x, middle)) << x;
    EXPECT_EQ(BlackIn(canvas, 0, 10, 3, 10 + h), 0);
    EXPECT_EQ(BlackIn(canvas, h - 1, 10, h, 10 + h), 0);
    EXPECT_EQ(BlackIn(canvas, 0, 10, h, 12), 0);
    EXPECT_EQ(BlackIn(canvas, 0, 10 + h, h, 64), 0);  // no mark in other rows
    // Each name in its text column; nothing below the last row drawn.
    for (int r = 0; r < 3 && r < c.maxRows; ++r) {
      EXPECT_GT(BlackIn(canvas, 2 * h, 10 + r * h, 128, 9 + (r + 1) * h), 0) << "row " << r;
    }
    EXPECT_EQ(BlackIn(canvas, 0, 10 + 3 * h, 128, 64), 0);
  }
}

TEST(PickerScreen, PagesMoveByWholePages) {
  std::vector<std::string> nine;
  for (char c = 'a'; c <= 'i'; ++c) nine.emplace_back(std::string(1, c) + "/");
  const int h = quorbit::RowHeight(4);

  // Selection 5: entries 4 to 7, the mark on the second row.
  FileBrowser browser = Showing(nine, 4, 5);
  EXPECT_EQ(browser.topIndex, 4);
  TestCanvas page;
  quorbit::DrawPage(page.Dc(), browser, TestModule());
  EXPECT_EQ(BlackIn(page, 0, 10, h, 10 + h), 0);
  EXPECT_GT(BlackIn(page, 0, 10 + h, h, 10 + 2 * h), 0);
  EXPECT_GT(BlackIn(page, 2 * h, 10 + 3 * h, 128, 9 + 4 * h), 0);  // four rows

  // Selection 8: entry 8 alone on the top row, marked.
  browser.selIndex = 8;
  browser.ClampSelection();
  browser.PageToSelection();
  EXPECT_EQ(browser.topIndex, 8);
  TestCanvas last;
  quorbit::DrawPage(last.Dc(), browser, TestModule());
  EXPECT_GT(BlackIn(last, 0, 10, h, 10 + h), 0);
  EXPECT_GT(BlackIn(last, 2 * h, 10, 128, 9 + h), 0);
  EXPECT_EQ(BlackIn(last, 0, 10 + h, 128, 64), 0);

  // Back to selection 3: the first page again.
  browser.selIndex = 3;
  browser.PageToSelection();
  EXPECT_EQ(browser.topIndex, 0);
}

TEST(PickerScreen, LongNamesAreShortened) {
  const std::string sixteen = "abcdefghijklmnop";
  const std::string fortyOne(41, 'x');
  struct Case {
    std::string name;
    int maxRows;
    std::string shown;
  } cases[] = {
      {sixteen, 3, "abcdefghijklmno..."},
      {sixteen.substr(0, 15), 3, sixteen.substr(0, 15)},
      {fortyOne, 2, std::string(40, 'x') + "..."},
      {fortyOne.substr(0, 40), 2, std::string(40, 'x')},
      {fortyOne.substr(0, 40), 8, std::string(40, 'x')},
      {fortyOne, 8, std::string(40, 'x') + "..."},
      {"abcdefghijklmn\xC3\xA9", 3, "abcdefghijklmn..."},  // é would be cut in two
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quorbit::ShortenedName(c.name, c.maxRows), c.shown) << c.name << " " << c.maxRows;
  }
}

TEST(PickerScreen, AnEmptyFolderDrawsNothing) {
  FileBrowser browser = Showing({}, 4, 0);
  EXPECT_EQ(browser.selIndex, -1);
  TestCanvas canvas;
  quorbit::DrawPage(canvas.Dc(), browser, TestModule());
  EXPECT_EQ(canvas.BlackCount(), 0);
}

}  // namespace
