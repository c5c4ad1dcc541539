// How a desktop player's track reaches the helper's queries, and the
// volume steps of the remote's keys.

#include <gtest/gtest.h>

#include "hosts/player/internal/MprisTrack.h"

namespace {

using player::AnswersFor;
using player::SteppedVolume;
using player::Track;

// The number of microseconds in a minute, the unit of Track::lengthUs.
constexpr long long kMinute = 60000000;

TEST(MprisTrackTest, FileNameTitleAndLengthOfATrack) {
  struct Case {
    const char* name;
    const char* url;
    long long lengthUs;
    const char* title;  // "" for none
    std::optional<std::string> fileName;
    std::optional<std::string> shownTitle;
    const char* length;
  };
  // Local and plain paths show only the percent-decoded last component. Http(s) URLs count as
  // files only when a length is known; otherwise the file name is the URL with https turned into
  // http. An empty title falls back to the file name.
  const Case cases[] = {
      {"local file", "file:///music/My%20Song%20(Live).ogg", 3 * kMinute + 5000000, "Song",
       "My Song (Live).ogg", "Song", "3:05"},
      {"https with a length is a file", "https://cdn.example/a/Tr%C3%A4ck%20(2).mp3?sig=1",
       2 * kMinute, "", "Träck (2).mp3", "Träck (2).mp3", "2:00"},
      {"http with a length is a file", "http://host/x/y.flac", kMinute, "Y", "y.flac", "Y", "1:00"},
      {"https stream without a length", "https://radio.example/live", -1, "Radio (128k)",
       "http://radio.example/live", "Radio (128k)", ""},
      {"http stream with length 0", "http://radio.example/live", 0, "", "http://radio.example/live",
       "http://radio.example/live", "0:00"},
      {"local file without a length", "file:///music/a.wav", -1, "", "a.wav", "a.wav", ""},
      {"plain path", "/music/b.ogg", kMinute, "", "b.ogg", "b.ogg", "1:00"},
      {"no url, no title", "", kMinute, "", std::nullopt, std::nullopt, "1:00"},
  };
  for (const Case& c : cases) {
    Track track;
    track.url = c.url;
    track.lengthUs = c.lengthUs;
    track.title = c.title;
    const player::TrackAnswers answers = AnswersFor(track);
    EXPECT_EQ(answers.fileName, c.fileName) << c.name;
    EXPECT_EQ(answers.title, c.shownTitle) << c.name;
    EXPECT_EQ(answers.length, c.length) << c.name;
  }
}

TEST(MprisTrackTest, ArtistsLeadTheTitle) {
  Track track;
  track.title = "Song";
  track.artists = {"A", "B"};
  EXPECT_EQ(AnswersFor(track).title, "A, B - Song");
}

TEST(MprisTrackTest, VolumeStepsStayWithinTheRangeAndNeverGoTheWrongWay) {
  struct Case {
    double volume;
    bool up;
    double expected;
  };
  // Each step is 0.05, and stepping up stops at 1.0. For example, 0.98 up gives 1.0, not 1.03. A
  // volume already above 1.0 stays put going up, but goes down by a normal step (1.3 → 1.25).
  // Going down stops at 0.0.
  const Case cases[] = {
      {0.5, true, 0.55},  {0.98, true, 1.0},  {1.0, true, 1.0},   {1.3, true, 1.3},
      {0.5, false, 0.45}, {0.02, false, 0.0}, {1.3, false, 1.25}, {0.0, false, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(SteppedVolume(c.volume, c.up), c.expected, 1e-9)
        << c.volume << (c.up ? " up" : " down");
  }
}

}  // namespace
