// Fitted text checked against the platform's own measuring and drawing: the
// routine must draw exactly what DrawTextA draws at the largest height that
// fits, and nothing when none does.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <string>

#include "clientkit/FittedText.h"
#include "platform/gdi/Gdi.h"
#include "testing/TestCanvas.h"

namespace {

using testing_env::TestCanvas;

// The font the routine is to build from a template: Arial at `cell` pixels,
// natural width, every other field the template's.
gdi::LOGFONTA ArialAt(gdi::LOGFONTA pattern, int cell) {
  pattern.lfHeight = cell;
  pattern.lfWidth = 0;
  std::memset(pattern.lfFaceName, 0, sizeof(pattern.lfFaceName));
  std::strcpy(pattern.lfFaceName, "Arial");
  return pattern;
}

// DrawTextA with word breaks and without prefix processing, in a font of the
// given description; measures only with DT_CALCRECT.
RECT TextWith(HDC dc, const gdi::LOGFONTA& font, const char* text, RECT box, UINT format) {
  HFONT handle = gdi::CreateFontIndirectA(&font);
  HGDIOBJ previous = gdi::SelectObject(dc, handle);
  gdi::DrawTextA(dc, text, -1, &box, format | gdi::DT_WORDBREAK | gdi::DT_NOPREFIX);
  gdi::SelectObject(dc, previous);
  gdi::DeleteObject(handle);
  return box;
}

bool FitsAt(const gdi::LOGFONTA& pattern, const char* text, RECT box, int cell) {
  TestCanvas scratch;
  const RECT m = TextWith(scratch.Dc(), ArialAt(pattern, cell), text, box, gdi::DT_CALCRECT);
  return m.bottom - m.top <= box.bottom - box.top && m.right - m.left <= box.right - box.left;
}

// The cell height at which the literal text, drawn by DrawTextA, gives the
// very pixels of `fitted`; searched from `start` down.
std::optional<int> DrawnHeight(const TestCanvas& fitted, const gdi::LOGFONTA& pattern,
                               const char* text, RECT box, int start) {
  for (int cell = start; cell >= 2; --cell) {
    TestCanvas reference(fitted.Pixels().Width(), fitted.Pixels().Height());
    TextWith(reference.Dc(), ArialAt(pattern, cell), text, box, 0);
    if (reference.SamePixels(fitted)) return cell;
  }
  return std::nullopt;
}

struct FitCase {
  const char* name;
  RECT box;
  const char* text;
  int fitCap;
  int start;     // the first height tried: MulDiv(min(h, fitCap), 96, 72)
  int expected;  // the height drawn when the cell height alone decides; 0 when the width does
};

// Each case: the routine draws what DrawTextA draws at some height; that
// height fits, and no larger one up to the start does.
TEST(DrawFittedText, DrawsTheLargestHeightThatFits) {
  const FitCase cases[] = {
      {"clock time", {64, 0, 128, 32}, "12:34:56", 54, 43, 0},
      {"player title, fitCap 22",
       {0, 20, 128, 58},
       "Radio One - The Long Song Title With Many Words (Live) 2024",
       22,
       29,
       0},
      {"short word, fitCap 22 starts at 29 not 53", {0, 10, 128, 50}, "Hi", 22, 29, 29},
      {"short word, fitCap 54 in the same rectangle", {0, 10, 128, 50}, "Hi", 54, 53, 40},
      {"10 pixels high starts at 13", {0, 0, 128, 10}, "CPU Usage 37%", 54, 13, 10},
      {"13 pixels high starts at 17", {0, 0, 128, 13}, "used", 54, 17, 13},
      {"negative top", {0, -6, 128, 20}, "Music", 54, 35, 26},
      {"legend clipped below the canvas", {36, 55, 128, 66}, "free", 54, 15, 11},
      {"two lines", {0, 0, 40, 64}, "one two three four", 54, 72, 0},
      {"ampersand is literal", {0, 0, 128, 30}, "Rock & Roll", 54, 40, 0},
  };
  const gdi::LOGFONTA template_ = gdi::SystemFontDescription();
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestCanvas fitted;
    clientkit::DrawFittedText(fitted.Dc(), c.box.left, c.box.top, c.box.right, c.box.bottom, c.text,
                              c.fitCap);
    ASSERT_GT(fitted.BlackCount(), 0);
    const std::optional<int> cell = DrawnHeight(fitted, template_, c.text, c.box, c.start);
    ASSERT_TRUE(cell.has_value()) << fitted.Art();
    EXPECT_TRUE(FitsAt(template_, c.text, c.box, *cell)) << *cell;
    for (int larger = *cell + 1; larger <= c.start; ++larger) {
      EXPECT_FALSE(FitsAt(template_, c.text, c.box, larger)) << larger << " fits, drew " << *cell;
    }
    if (c.expected != 0) {
      EXPECT_EQ(*cell, c.expected);
    }
  }
}

TEST(DrawFittedText, AmpersandShowsAndUnderlinesNothing) {
  TestCanvas fitted;
  clientkit::DrawFittedText(fitted.Dc(), 0, 0, 128, 20, "R&B", clientkit::kFitCapDefault);
  // The literal text drawn at the same height gives the same pixels; the
  // prefix-processed one ("R" and an underlined "B") does not.
  const gdi::LOGFONTA font = ArialAt(gdi::SystemFontDescription(), 20);
  TestCanvas literal;
  TextWith(literal.Dc(), font, "R&B", {0, 0, 128, 20}, 0);
  EXPECT_EQ(fitted.Art(), literal.Art());
  TestCanvas prefixed;
  HFONT handle = gdi::CreateFontIndirectA(&font);
  HGDIOBJ previous = gdi::SelectObject(prefixed.Dc(), handle);
  RECT box{0, 0, 128, 20};
  gdi::DrawTextA(prefixed.Dc(), "R&B", -1, &box, gdi::DT_WORDBREAK);
  gdi::SelectObject(prefixed.Dc(), previous);
  gdi::DeleteObject(handle);
  EXPECT_NE(fitted.Art(), prefixed.Art());
}

TEST(DrawFittedText, NothingWhenNoHeightFits) {
  struct Case {
    const char* name;
    RECT box;
    const char* text;
  };
  const Case cases[] = {
      {"a word too wide even at height 2", {0, 0, 8, 64}, "Mmmmmmmmmmmmmmmmmmmmmmmm"},
      {"one pixel high", {0, 10, 128, 11}, "x"},
      {"empty rectangle", {0, 10, 128, 10}, "x"},
      {"upside-down rectangle", {0, 20, 128, 10}, "x"},
  };
  for (const Case& c : cases) {
    TestCanvas canvas;
    clientkit::DrawFittedText(canvas.Dc(), c.box.left, c.box.top, c.box.right, c.box.bottom, c.text,
                              clientkit::kFitCapDefault);
    EXPECT_EQ(canvas.BlackCount(), 0) << c.name;
  }
  EXPECT_FALSE(FitsAt(gdi::SystemFontDescription(), "Mmmmmmmmmmmmmmmmmmmmmmmm", {0, 0, 8, 64}, 2));
}

TEST(DrawFittedText, KeepsTheTemplatesStyleAndGivesItsFontBack) {
  // A regular italic template: the fitted text is regular italic Arial.
  TestCanvas fitted;
  HFONT pattern = gdi::CreateFontA(16, 0, 0, 0, gdi::FW_NORMAL, 1, 0, 0, gdi::ANSI_CHARSET, 0, 0, 0,
                                   0, "Courier");
  HGDIOBJ original = gdi::SelectObject(fitted.Dc(), pattern);
  clientkit::DrawFittedText(fitted.Dc(), 0, 0, 128, 24, "Italic", 54);
  EXPECT_EQ(gdi::GetCurrentObject(fitted.Dc(), OBJ_FONT), pattern);
  gdi::LOGFONTA description{};
  gdi::GetObjectA(pattern, sizeof(description), &description);
  gdi::SelectObject(fitted.Dc(), original);
  gdi::DeleteObject(pattern);

  const std::optional<int> cell = DrawnHeight(fitted, description, "Italic", {0, 0, 128, 24}, 32);
  ASSERT_TRUE(cell.has_value());
  EXPECT_EQ(*cell, 24);
  // The bold template's drawing differs: the style really came from the surface.
  TestCanvas bold;
  clientkit::DrawFittedText(bold.Dc(), 0, 0, 128, 24, "Italic", 54);
  EXPECT_NE(bold.Art(), fitted.Art());
}

// Arguments that leave nothing to draw: the canvas stays as it was.
TEST(DrawFittedText, TinyCanvasAndBadArgumentsLeaveTheCanvasAlone) {
  struct Case {
    const char* name;
    int left, top, right, bottom;
    const char* text;
  };
  const Case cases[] = {
      {"rectangle past the canvas", 200, 100, 700, 600, "Far outside the canvas"},
      {"no text", 0, 0, 128, 64, nullptr},
      {"rectangle of the whole integer range", INT_MIN, INT_MIN, INT_MAX, INT_MAX, "huge"},
  };
  for (const Case& c : cases) {
    TestCanvas tiny(3, 2);
    const TestCanvas untouched(3, 2);
    clientkit::DrawFittedText(tiny.Dc(), c.left, c.top, c.right, c.bottom, c.text, 54);
    EXPECT_TRUE(tiny.SamePixels(untouched)) << c.name << ": " << tiny.Art();
  }
  // No surface at all: nothing to draw on, and no crash.
  clientkit::DrawFittedText(nullptr, 0, 0, 128, 64, "no surface", 54);
}

}  // namespace
