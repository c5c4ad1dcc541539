#pragma once
// What an MPRIS2 player's Metadata tells of its track, and how the player's
// queries answer it: the file name, the title and the editor's length text.

#include <optional>
#include <string>
#include <vector>

namespace player {

struct Track {
  std::string title;
  std::vector<std::string> artists;
  std::string url;
  std::string trackId;
  long long lengthUs = -1;  // negative: the player gives none
  long long sampleRate = 0;
  long long bitRate = 0;
  long long channels = 0;
};

struct TrackAnswers {
  std::optional<std::string> fileName;  // none without a url
  std::optional<std::string> title;     // none without a title and a url
  std::string length;                   // "m:ss"; "" without a length
};

// A track with a length is a file to the helper, whatever its scheme (a
// bar and an untouched title): its file name is the url's last path
// segment, percent-decoded. Only a stream without a length is answered as
// an "http://" url, which the helper shows without a bar and with the
// stream's additions cut from its title. Without a title the file name is
// the title.
TrackAnswers AnswersFor(const Track& track);

// "m:ss" from a length in microseconds; "" for none.
std::string LengthText(long long microseconds);

// The volume after one VolumeUp or VolumeDown step of 5 %, within 0 and 1;
// a player's volume above 1 (some allow it) is never lowered by VolumeUp.
double SteppedVolume(double volume, bool up);

}  // namespace player
