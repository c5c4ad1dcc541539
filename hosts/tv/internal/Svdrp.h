#pragma once
// VDR's SVDRP text protocol: replies of "NNN-text" (more to come) and
// "NNN text" (the last line), and the EPG lines of LSTE. Parsing only; the
// connection is SvdrpClient's.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvhost {

struct SvdrpLine {
  int code = 0;
  bool last = false;
  std::string text;
};

// One reply line without its line end; nullopt when it is no reply line
// (no three-digit code followed by '-' or ' ', or nothing at all).
std::optional<SvdrpLine> ParseSvdrpLine(std::string_view line);

// The channel number from CHAN's "250 1 Name" text ("1 Name"); nullopt when
// the text starts with no positive number.
std::optional<long> ParseChannelNumber(std::string_view text);

// The event running now from the lines of `LSTE N now`: its title ("T"),
// start (epoch seconds) and duration ("E id start duration …").
struct EpgEvent {
  std::string title;
  long long start = 0;
  long long duration = 0;
};
std::optional<EpgEvent> ParseNowEvent(const std::vector<SvdrpLine>& lines);

// How far the event is at `now`, in whole percent, 0 to 100; 0 for an
// event without a duration.
int ProgressPercent(const EpgEvent& event, long long now);

// The HITK key of a command action number of the TV program; nullopt for
// an action without one.
std::optional<std::string_view> HitkKeyOf(int action);

}  // namespace tvhost
