#include "plugins/sonvirahelper/internal/PlayerScreen.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "clientkit/FittedText.h"
#include "clientkit/ProgressBar.h"
#include "platform/user/User.h"
#include "plugins/sonvirahelper/PlayerQueries.h"

namespace sonvira {
namespace {

void DrawText(HDC canvas, int left, int top, int right, int bottom, const char* text) {
  clientkit::DrawFittedText(canvas, left, top, right, bottom, text, clientkit::kFitCapSonvira);
}

// The bar's extent for the current entry of a local file, from the length
// the playlist editor reports for it.
int EntryBarExtent(HWND editor, LRESULT index, std::int64_t seconds) {
  PlaylistEntryInfo info{};
  info.index = static_cast<std::int32_t>(index);
  user::SendMessageA(editor, WM_PLAYER_QUERY, kEditorEntryInfo, reinterpret_cast<LPARAM>(&info));
  info.length[sizeof info.length - 1] = '\0';  // an editor that filled every byte
  return BarExtent(seconds, LengthSeconds(info.length));
}

}  // namespace

int DecimalPrefix(const char* text) {
  if (text == nullptr) return 0;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  long long value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
    if (value <= INT_MAX) value = value * 10 + (*text - '0');
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

std::int64_t LengthSeconds(const char* length) {
  std::int64_t seconds = static_cast<std::int64_t>(DecimalPrefix(length)) * 60;
  if (const char* colon = length != nullptr ? std::strrchr(length, ':') : nullptr) {
    seconds += DecimalPrefix(colon + 1);
  }
  return seconds;
}

ElapsedTime FormatElapsed(LRESULT positionMs) {
  const std::int64_t s = static_cast<std::int64_t>(positionMs) / 1000;
  if (s <= 0) return {"00:00", 132};
  char text[48];
  std::snprintf(text, sizeof text, "%.2lld:%.2lld", static_cast<long long>(s / 60),
                static_cast<long long>(s % 60));
  const std::string elapsed = text;
  return {elapsed, elapsed.size() <= 5 ? 132 : 128};
}

int BarExtent(std::int64_t seconds, std::int64_t lengthSeconds) {
  const double extent = static_cast<double>(seconds) * 125.0 / static_cast<double>(lengthSeconds);
  // A length of 0 gives no finite quotient; such a bar counts as empty.
  if (!std::isfinite(extent) || extent <= 0) return 0;
  return extent >= 125 ? 125 : static_cast<int>(extent);
}

const char* CleanStreamTitle(char* buffer) {
  // Step 1: the last parenthesised group goes, nested groups with it. The
  // first character is never looked at, so a title that opens with '(' keeps
  // its group.
  if (char* close = std::strrchr(buffer, ')')) {
    int depth = 1;
    for (std::ptrdiff_t i = close - buffer - 1; i > 0; --i) {
      if (buffer[i] == ')') ++depth;
      if (buffer[i] == '(') --depth;
      if (depth == 0) {
        buffer[i] = '\0';
        break;
      }
    }
  }
  // Step 2: the player's buffering notice in front of the title.
  if (std::strncmp(buffer, "[Buffer", 7) == 0) {
    if (const char* bracket = std::strchr(buffer + 7, ']')) {
      // The character after the bracket is skipped too, unless the text
      // ends with the bracket: then nothing is left to draw.
      return bracket[1] == '\0' ? bracket + 1 : bracket + 2;
    }
  }
  return buffer;
}

const char* TitleText(const char* title, bool stream, char* buffer) {
  std::memset(buffer, 0, kTitleBufferSize);
  std::strncpy(buffer, title, kTitleBufferSize - 1);
  return stream ? CleanStreamTitle(buffer) : buffer;
}

bool ComposePlayerScreen(HWND player, HDC canvas) {
  // Steps 1 to 4: the track's rates and channels.
  const LRESULT sampleRate = QueryPlayer(player, kQueryTrackInfo, kTrackSampleRate);
  const LRESULT bitRate = QueryPlayer(player, kQueryTrackInfo, kTrackBitRate);
  const LRESULT channels = QueryPlayer(player, kQueryTrackInfo, kTrackChannels);
  char text[64];
  std::snprintf(text, sizeof text, "KBPS: %d", static_cast<int>(bitRate));
  DrawText(canvas, 0, 10, 40, 20, text);
  std::snprintf(text, sizeof text, "KHZ: %d", static_cast<int>(sampleRate));
  DrawText(canvas, 40, 0, 73, 10, text);
  DrawText(canvas, 40, 10, 73, 20, channels == 2 ? "STEREO" : "MONO");

  // Steps 5 and 6: the elapsed time.
  const LRESULT position = QueryPlayer(player, kQueryPosition);
  const ElapsedTime elapsed = FormatElapsed(position);
  DrawText(canvas, 74, -3, elapsed.right, 24, elapsed.text.c_str());

  // Steps 7 to 10: the progress bar, for a local file whose editor is there.
  const LRESULT index = QueryPlayer(player, kQueryEntryIndex);
  const HWND editor = FindPlaylistEditor(player);
  const char* fileName = EntryFileName(player, index);
  const bool barShown = editor != nullptr && fileName != nullptr && !IsStream(fileName);
  if (barShown) {
    clientkit::DrawProgressBar(
        canvas, EntryBarExtent(editor, index, static_cast<std::int64_t>(position) / 1000));
  }

  // Steps 11 and 12: the title, at most 999 characters of it.
  const char* title = EntryTitle(player, index);
  if (title == nullptr || title[0] == '\0') return barShown;
  // Step 13: a stream's title loses the player's additions.
  char buffer[kTitleBufferSize];
  const char* shown = TitleText(title, IsStream(EntryFileName(player, index)), buffer);

  // Step 14.
  DrawText(canvas, 0, 20, 128, barShown ? 58 : 64, shown);
  return barShown;
}

}  // namespace sonvira
