/*
 * Turns an MPRIS2 track into the texts the player's queries answer with, and steps a player's
 * volume. AnswersFor decides from the url whether the track counts as a stream or a file and
 * derives the file name from that. It then builds the title from the artists and the track title,
 * or falls back on the file name. The unnamed helpers do the hex-digit reading, percent-decoding
 * and last-segment cutting that AnswersFor needs.
 */
#include "hosts/player/internal/MprisTrack.h"

#include <algorithm>
#include <cstdio>

namespace player {
namespace {

constexpr double kVolumeStep = 0.05;

// The value of one hex digit in either case, or -1 for any other character; PercentDecoded reads
// -1 as "not an escape".
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only '%' followed by two hex digits is decoded: "a%2Fb" gives "a/b", while "50%" and "%zz"
    // are copied as they stand.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The last non-empty segment of a path; the path itself when it has none.
std::string LastSegment(const std::string& path) {
  // Trailing slashes are skipped: "/music/a.ogg/" gives "a.ogg". When there is no slash, end -
  // npos wraps to end + 1, so "song.mp3" comes back whole. An all-slash path has no segment and is
  // returned unchanged.
  const auto end = path.find_last_not_of('/');
  if (end == std::string::npos) return path;
  const auto slash = path.rfind('/', end);
  return path.substr(slash == std::string::npos ? 0 : slash + 1, end - slash);
}

}  // namespace

TrackAnswers AnswersFor(const Track& track) {
  TrackAnswers answers;
  answers.length = LengthText(track.lengthUs);
  const std::string& url = track.url;
  const auto scheme = url.find("://");
  const bool hasScheme =
      scheme != std::string::npos && scheme > 0 && url.find_first_of("/?#") > scheme;
  if (!url.empty()) {
    const bool stream = hasScheme && url.compare(0, scheme, "file") != 0 && track.lengthUs <= 0;
    if (stream) {
      answers.fileName = "http://" + url.substr(scheme + 3);
    } else if (hasScheme) {
      // The path of the url, without its host, query and fragment.
      const std::string rest = url.substr(scheme + 3);
      const auto slash = rest.find('/');
      std::string path = slash == std::string::npos ? std::string() : rest.substr(slash);
      path = path.substr(0, path.find_first_of("?#"));
      answers.fileName = PercentDecoded(LastSegment(path.empty() ? rest : path));
    } else {
      // A plain path is not percent-decoded.
      answers.fileName = LastSegment(url);  // a plain path
    }
  }
  if (!track.title.empty()) {
    std::string artists;
    for (const std::string& artist : track.artists) {
      // Artists ["A", "B"] with title "Song" give "A, B - Song".
      artists += (artists.empty() ? "" : ", ") + artist;
    }
    answers.title = artists.empty() ? track.title : artists + " - " + track.title;
  } else if (answers.fileName && !answers.fileName->empty()) {
    answers.title = answers.fileName;
  }
  return answers;
}

std::string LengthText(long long microseconds) {
  // Minutes are not wrapped into hours: 225,000,000 us gives "3:45", and 3,700 s gives "61:40".
  if (microseconds < 0) return "";
  const long long seconds = microseconds / 1000000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  return text;
}

double SteppedVolume(double volume, bool up) {
  // Up from 0.97 gives 1.0, and a volume of 1.2 stays 1.2.
  if (up) return volume >= 1.0 ? volume : std::min(volume + kVolumeStep, 1.0);
  // The upper bound max(volume, 0) keeps the clamp's bounds ordered. Down from 1.2 gives 1.15, and
  // -0.1 gives 0.
  return std::clamp(volume - kVolumeStep, 0.0, std::max(volume, 0.0));
}

}  // namespace player
