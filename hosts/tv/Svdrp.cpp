/*
 * Parses the lines of SVDRP replies and the answers to the channel and now-playing queries,
 * computes how far the current event has run, and maps remote-control actions to key names; none
 * of these functions keeps state.
 */
#include "hosts/tv/internal/Svdrp.h"

#include <cctype>
#include <charconv>

namespace tvhost {
namespace {

// Leading decimal number of `text` (after blanks); nullopt without one.
std::optional<long long> LeadingNumber(std::string_view& text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc()) return std::nullopt;
  // Advancing the caller's view lets successive calls read fields left to right, as ParseNowEvent
  // does.
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

struct KeyOfAction {
  int action;
  std::string_view key;
};

// The remote-control actions of the TV program and VDR's keys for them.
constexpr KeyOfAction kKeys[] = {
    {126, "Volume+"},     {127, "Volume-"},  {192, "Play"},     {193, "Pause"}, {214, "Stop"},
    {184, "Menu"},        {108, "Channel+"}, {109, "Channel-"}, {125, "Mute"},  {134, "Record"},
    {140, "0"},           {141, "1"},        {142, "2"},        {143, "3"},     {144, "4"},
    {145, "5"},           {146, "6"},        {147, "7"},        {148, "8"},     {149, "9"},
    {163, "PrevChannel"}, {173, "Ok"},       {174, "Red"},      {175, "Green"}, {176, "Yellow"},
    {177, "Blue"},        {178, "Up"},       {179, "Down"},     {2000, "Left"}, {2100, "Right"},
    {182, "FastRew"},     {183, "FastFwd"},  {136, "Schedule"}, {212, "Prev"},  {213, "Next"},
};

}  // namespace

// Example: "215-E 1 2 3" gives code 215, last false and text "E 1 2 3"; a space after the code
// marks the reply's last line.
std::optional<SvdrpLine> ParseSvdrpLine(std::string_view line) {
  if (line.size() < 4 || (line[3] != '-' && line[3] != ' ')) return std::nullopt;
  for (int i = 0; i < 3; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(line[static_cast<std::size_t>(i)])))
      return std::nullopt;
  }
  SvdrpLine parsed;
  parsed.code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
  parsed.last = line[3] == ' ';
  parsed.text = std::string(line.substr(4));
  return parsed;
}

std::optional<long> ParseChannelNumber(std::string_view text) {
  const auto number = LeadingNumber(text);
  // Rejects 0, negatives and numbers above a million; for "5 News" the leading 5 is the channel.
  if (!number || *number <= 0 || *number > 1000000) return std::nullopt;
  return static_cast<long>(*number);
}

std::optional<EpgEvent> ParseNowEvent(const std::vector<SvdrpLine>& lines) {
  EpgEvent event;
  bool seen = false;
  for (const SvdrpLine& line : lines) {
    // Only 215 lines of the form "X rest" matter; other codes and tags are skipped.
    if (line.code != 215 || line.text.size() < 2 || line.text[1] != ' ') continue;
    std::string_view rest = std::string_view(line.text).substr(2);
    if (line.text[0] == 'E') {
      // "E id start duration tableid version"; only the first event counts.
      if (seen) break;
      const auto id = LeadingNumber(rest);
      const auto start = LeadingNumber(rest);
      const auto duration = LeadingNumber(rest);
      // A malformed first event makes the whole answer empty rather than a partial event.
      if (!id || !start || !duration || *start < 0 || *duration < 0) return std::nullopt;
      event.start = *start;
      event.duration = *duration;
      seen = true;
    } else if (line.text[0] == 'T' && seen && event.title.empty()) {
      event.title = std::string(rest);
    }
  }
  if (!seen) return std::nullopt;
  return event;
}

int ProgressPercent(const EpgEvent& event, long long now) {
  // Example: start 1000, duration 3600 and now 2800 give done 1800 and 50; a time before the start
  // gives 0, one past the end 100.
  if (event.duration <= 0 || now <= event.start) return 0;
  const long long done = now - event.start;
  if (done >= event.duration) return 100;
  // In floating point: a duration from the wire may be too large for done × 100.
  return static_cast<int>(static_cast<double>(done) * 100.0 / static_cast<double>(event.duration));
}

std::optional<std::string_view> HitkKeyOf(int action) {
  // Linear search; an action not in the table gets no key.
  for (const KeyOfAction& entry : kKeys) {
    if (entry.action == action) return entry.key;
  }
  return std::nullopt;
}

}  // namespace tvhost
