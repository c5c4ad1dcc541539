// The player screen composed from a stand-in player's answers: each case
// is compared pixel for pixel with the screen the answers should give,
// drawn from the expected texts and rectangles.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "clientkit/FittedText.h"
#include "clientkit/ProgressBar.h"
#include "hosts/player/PlayerWindows.h"
#include "platform/user/User.h"
#include "plugins/sonvirahelper/PlayerQueries.h"
#include "plugins/sonvirahelper/internal/PlayerScreen.h"
#include "testing/TestCanvas.h"

namespace sonvira {
namespace {

using testing_env::TestCanvas;

// The screen a case should show.
struct Expected {
  const char* rate;  // "KHZ: …"
  const char* bits;  // "KBPS: …"
  const char* mode;  // "STEREO" or "MONO"
  const char* time;
  int timeRight;
  std::optional<int> bar;  // the bar's extent, none without a bar
  const char* title;       // null: no title line
};

std::string ExpectedArt(const Expected& e) {
  TestCanvas canvas;
  const auto text = [&](int l, int t, int r, int b, const char* s) {
    clientkit::DrawFittedText(canvas.Dc(), l, t, r, b, s, clientkit::kFitCapSonvira);
  };
  text(0, 10, 40, 20, e.bits);
  text(40, 0, 73, 10, e.rate);
  text(40, 10, 73, 20, e.mode);
  text(74, -3, e.timeRight, 24, e.time);
  if (e.bar) clientkit::DrawProgressBar(canvas.Dc(), *e.bar);
  if (e.title != nullptr) text(0, 20, 128, e.bar ? 58 : 64, e.title);
  return canvas.Art();
}

player::PlayerState LocalFile() {
  player::PlayerState state;
  state.sampleRate = 44;
  state.bitRate = 128;
  state.channels = 2;
  state.positionMs = 122500;
  state.index = 3;
  state.fileName = "/music/a.ogg";
  state.title = "Artist - Song";
  state.length = "4:05";
  return state;
}

player::PlayerState Stream(const char* title) {
  player::PlayerState state = LocalFile();
  state.fileName = "http://radio.example/live";
  state.title = title;
  return state;
}

template <typename F>
player::PlayerState With(player::PlayerState state, F change) {
  change(state);
  return state;
}

struct ScreenCase {
  const char* name;
  player::PlayerState state;
  Expected expected;
};

class PlayerScreenTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(PlayerScreenTest, ComposesTheExpectedScreen) {
  const ScreenCase& c = GetParam();
  player::FixedSource source;
  source.state = c.state;
  player::PlayerWindows windows(source);
  ASSERT_TRUE(windows.Create());

  TestCanvas canvas;
  const bool barShown = ComposePlayerScreen(windows.Main(), canvas.Dc());
  EXPECT_EQ(barShown, c.expected.bar.has_value());
  EXPECT_EQ(canvas.Art(), ExpectedArt(c.expected));
}

const ScreenCase kScreens[] = {
    // 122.5 s into 4:05: s = 122, L = 245, extent 62 (ticks 2 to 62).
    {"LocalFileWithBar",
     LocalFile(),
     {"KHZ: 44", "KBPS: 128", "STEREO", "02:02", 132, 62, "Artist - Song"}},
    {"PositionBelowOneSecond",
     With(LocalFile(), [](auto& s) { s.positionMs = 999; }),
     {"KHZ: 44", "KBPS: 128", "STEREO", "00:00", 132, 0, "Artist - Song"}},
    {"NegativePosition",
     With(LocalFile(), [](auto& s) { s.positionMs = -4000; }),
     {"KHZ: 44", "KBPS: 128", "STEREO", "00:00", 132, 0, "Artist - Song"}},
    // Six characters take the narrower box; the position passed the length.
    {"HundredMinutes",
     With(LocalFile(), [](auto& s) { s.positionMs = 6000000; }),
     {"KHZ: 44", "KBPS: 128", "STEREO", "100:00", 128, 125, "Artist - Song"}},
    {"OneChannel",
     With(LocalFile(), [](auto& s) { s.channels = 1; }),
     {"KHZ: 44", "KBPS: 128", "MONO", "02:02", 132, 62, "Artist - Song"}},
    {"SixChannels",
     With(LocalFile(), [](auto& s) { s.channels = 6; }),
     {"KHZ: 44", "KBPS: 128", "MONO", "02:02", 132, 62, "Artist - Song"}},
    {"NoChannels",
     With(LocalFile(), [](auto& s) { s.channels = 0; }),
     {"KHZ: 44", "KBPS: 128", "MONO", "02:02", 132, 62, "Artist - Song"}},
    {"LengthZeroDrawsTheOutline",
     With(LocalFile(), [](auto& s) { s.length = ""; }),
     {"KHZ: 44", "KBPS: 128", "STEREO", "02:02", 132, 0, "Artist - Song"}},
    {"LengthNotANumber",
     With(LocalFile(), [](auto& s) { s.length = "live"; }),
     {"KHZ: 44", "KBPS: 128", "STEREO", "02:02", 132, 0, "Artist - Song"}},
    {"NoTitle",
     With(LocalFile(), [](auto& s) { s.title.reset(); }),
     {"KHZ: 44", "KBPS: 128", "STEREO", "02:02", 132, 62, nullptr}},
    {"EmptyTitle",
     With(LocalFile(), [](auto& s) { s.title = ""; }),
     {"KHZ: 44", "KBPS: 128", "STEREO", "02:02", 132, 62, nullptr}},
    {"NoFileNameNoBar",
     With(LocalFile(), [](auto& s) { s.fileName.reset(); }),
     {"KHZ: 44", "KBPS: 128", "STEREO", "02:02", 132, std::nullopt, "Artist - Song"}},
    {"LocalTitleDrawnUnchanged",
     With(LocalFile(), [](auto& s) { s.title = "[Buffer: 10%] Song (Live)"; }),
     {"KHZ: 44", "KBPS: 128", "STEREO", "02:02", 132, 62, "[Buffer: 10%] Song (Live)"}},
    // A stream never has a bar; its title reaches the bottom row.
    {"StreamCleanedWithoutBar",
     Stream("[Buffer: 45%] Song (Live)"),
     {"KHZ: 44", "KBPS: 128", "STEREO", "02:02", 132, std::nullopt, "Song "}},
    {"StreamOnlyBufferNotice",
     Stream("[Buffer]"),
     {"KHZ: 44", "KBPS: 128", "STEREO", "02:02", 132, std::nullopt, ""}},
    {"AmpersandShown",
     With(LocalFile(), [](auto& s) { s.title = "Simon & Garfunkel"; }),
     {"KHZ: 44", "KBPS: 128", "STEREO", "02:02", 132, 62, "Simon & Garfunkel"}},
};

INSTANTIATE_TEST_SUITE_P(Screens, PlayerScreenTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerScreenParts, NoEditorWindowNoBar) {
  player::FixedSource source;
  source.state = LocalFile();
  player::PlayerWindows windows(source);
  ASSERT_TRUE(windows.Create());
  user::DestroyWindow(windows.Editor());
  TestCanvas canvas;
  EXPECT_FALSE(ComposePlayerScreen(windows.Main(), canvas.Dc()));
}

struct TitleCase {
  const char* name;
  std::string title;
  bool stream;
  std::string shown;
};

class TitleTextTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleTextTest, GivesTheTextToDraw) {
  char buffer[kTitleBufferSize];
  EXPECT_EQ(std::string(TitleText(GetParam().title.c_str(), GetParam().stream, buffer)),
            GetParam().shown);
}

// 'S', 996 × 'a', " (x)": 1001 characters whose group is closed only past
// the 999 kept, so nothing is cut.
const std::string kLongTitle = "S" + std::string(996, 'a') + " (x)";

const TitleCase kTitles[] = {
    {"LastGroupCut", "Radio One - Song (128k) (Live)", true, "Radio One - Song (128k) "},
    {"NestedGroupCut", "Song (a (b) c)", true, "Song "},
    {"BufferNoticeSkipped", "[Buffer: 45%] Song", true, "Song"},
    {"BufferNoticeAlone", "[Buffer]", true, ""},
    {"BufferWithoutBracket", "[Buffering Song", true, "[Buffering Song"},
    {"UnbalancedKeepsText", "Song) x", true, "Song) x"},
    {"FirstCharacterNeverExamined", "(Live)", true, "(Live)"},
    {"LocalUnchanged", "Song (a (b) c)", false, "Song (a (b) c)"},
    {"CutTo999BeforeCleaning", kLongTitle, true, kLongTitle.substr(0, 999)},
    // The bracket is the last character kept: the text after it is empty,
    // not the bytes beyond the terminator.
    {"BracketAtTheCut", "[Buffer" + std::string(991, 'x') + "]" + std::string(20, 'y'), true, ""},
};

INSTANTIATE_TEST_SUITE_P(Titles, TitleTextTest, ::testing::ValuesIn(kTitles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerScreenParts, LengthText) {
  EXPECT_EQ(LengthSeconds("3:45"), 225);
  EXPECT_EQ(LengthSeconds(""), 0);
  EXPECT_EQ(LengthSeconds("1:02:03"), 63);
  EXPECT_EQ(LengthSeconds("  7"), 420);
  EXPECT_EQ(LengthSeconds("x:30"), 30);
  EXPECT_EQ(LengthSeconds("99999999999:00"), std::int64_t{2147483647} * 60);
}

TEST(PlayerScreenParts, BarExtent) {
  EXPECT_EQ(BarExtent(122, 245), 62);
  EXPECT_EQ(BarExtent(10, 0), 0);
  EXPECT_EQ(BarExtent(0, 0), 0);
  EXPECT_EQ(BarExtent(300, 245), 125);
  EXPECT_EQ(BarExtent(10, -180), 0);
}

// Which way the editor is found: players from 0x2900 on are asked for it,
// older ones (and newer ones that name none) are searched by class.
TEST(PlayerScreenParts, EditorFoundByVersion) {
  player::FixedSource source;
  source.state = LocalFile();
  player::PlayerWindows windows(source);
  ASSERT_TRUE(windows.Create());
  // A second editor of the class, newer, is what the class search finds.
  player::FixedSource otherSource;
  player::PlayerWindows other(otherSource);
  ASSERT_TRUE(other.Create());
  ASSERT_EQ(user::FindWindowA(kEditorClass, nullptr), other.Editor());

  source.state.version = 0x2900;
  EXPECT_EQ(FindPlaylistEditor(windows.Main()), windows.Editor());
  source.state.version = 0x28FF;
  EXPECT_EQ(FindPlaylistEditor(windows.Main()), other.Editor());
  source.state.version = 0x5000;
  source.state.editorNamed = false;
  EXPECT_EQ(FindPlaylistEditor(windows.Main()), other.Editor());
}

}  // namespace
}  // namespace sonvira
