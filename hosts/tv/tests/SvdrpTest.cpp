// SVDRP replies as VDR writes them, the event running now, its progress,
// the script file's format and the keys that actions become.

#include <gtest/gtest.h>

#include "hosts/tv/internal/ScriptSource.h"
#include "hosts/tv/internal/Svdrp.h"
#include "hosts/tv/internal/SvdrpClient.h"

namespace tvhost {
namespace {

// Every line given must be a valid reply line, because each parse result is dereferenced without a
// check.
std::vector<SvdrpLine> Reply(const std::vector<std::string>& lines) {
  std::vector<SvdrpLine> parsed;
  parsed.reserve(lines.size());
  for (const std::string& line : lines) parsed.push_back(*ParseSvdrpLine(line));
  return parsed;
}

TEST(Svdrp, ReplyLines) {
  const auto more = ParseSvdrpLine("215-T Evening News");
  ASSERT_TRUE(more);
  EXPECT_EQ(more->code, 215);
  EXPECT_FALSE(more->last);
  EXPECT_EQ(more->text, "T Evening News");
  const auto last = ParseSvdrpLine("250 1 Test TV");
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->last);
  EXPECT_EQ(last->text, "1 Test TV");
  // Rejected in turn: nothing, a short code, a code without separator, a non-digit in the code,
  // and a separator other than '-' or ' '.
  for (const char* bad : {"", "25", "250", "2x0 text", "250:text"}) {
    EXPECT_FALSE(ParseSvdrpLine(bad)) << bad;
  }
  EXPECT_EQ(ParseChannelNumber("1 Test TV"), 1);
  EXPECT_EQ(ParseChannelNumber("123"), 123);
  EXPECT_FALSE(ParseChannelNumber("Test TV"));
  // Zero is no positive number, so the channel is refused.
  EXPECT_FALSE(ParseChannelNumber("0 none"));
}

TEST(Svdrp, EventRunningNowAndItsProgress) {
  const auto event = ParseNowEvent(
      Reply({"215-C S19.2E-1-1101-28106 Test TV", "215-E 1 1000 3600 4E FF", "215-T Evening News",
             "215-S The day", "215-e", "215-c", "215 End of EPG data"}));
  ASSERT_TRUE(event);
  EXPECT_EQ(event->title, "Evening News");
  EXPECT_EQ(event->start, 1000);
  EXPECT_EQ(event->duration, 3600);
  // 1800 s of a 3600 s event gives 50.
  EXPECT_EQ(ProgressPercent(*event, 1000 + 1800), 50);
  EXPECT_EQ(ProgressPercent(*event, 500), 0) << "not begun";
  EXPECT_EQ(ProgressPercent(*event, 9000), 100) << "over";
  EXPECT_EQ(ProgressPercent(EpgEvent{"x", 1000, 0}, 2000), 0) << "no duration";
  // 8e18 / 9e18 is 88.9, truncated to 88; 8e18 times 100 would exceed the range of long long, so
  // the percentage must be found without that product.
  EXPECT_EQ(ProgressPercent(EpgEvent{"x", 0, 9'000'000'000'000'000'000}, 8'000'000'000'000'000'000),
            88)
      << "no overflow";

  EXPECT_FALSE(ParseNowEvent(Reply({"550 No schedule found"})));
  EXPECT_FALSE(ParseNowEvent(Reply({"215-E 1 abc 3600", "215 End of EPG data"})));
  // A start that is not a number, or is negative, yields no event.
  EXPECT_FALSE(ParseNowEvent(Reply({"215-E 1 -5 3600", "215 End of EPG data"})));
}

TEST(Svdrp, ActionsBecomeVdrKeys) {
  const struct {
    int action;
    const char* key;
  } cases[] = {{126, "Volume+"}, {127, "Volume-"}, {184, "Menu"},     {145, "5"},
               {2000, "Left"},   {2100, "Right"},  {136, "Schedule"}, {212, "Prev"}};
  // Action numbers are not contiguous: 2000 and 2100 map like the small ones, and 999 has no key.
  for (const auto& c : cases) EXPECT_EQ(HitkKeyOf(c.action), c.key) << c.action;
  EXPECT_FALSE(HitkKeyOf(999));
}

TEST(Svdrp, HostAndPort) {
  std::string host;
  int port = 0;
  EXPECT_TRUE(ParseHostPort("127.0.0.1:6419", &host, &port));
  EXPECT_EQ(host, "127.0.0.1");
  EXPECT_EQ(port, 6419);
  EXPECT_TRUE(ParseHostPort("[::1]:6419", &host, &port));
  EXPECT_EQ(host, "::1");
  EXPECT_EQ(port, 6419);
  // Refused: no port, an empty host, ports 0 and 70000, a non-numeric port, and brackets that are
  // empty, unclosed or not followed by ":PORT".
  for (const char* bad : {"nowhere", ":6419", "host:", "host:0", "host:70000", "host:12x", "[::1]",
                          "[::1]6419", "[]:6419", "[::1:6419", "[::1]:"}) {
    EXPECT_FALSE(ParseHostPort(bad, &host, &port)) << bad;
  }
}

TEST(ScriptSource, Lines) {
  bool answers = false;
  // Both CRLF and LF end lines, the value is split at the first '=' only, and the comment line and
  // the line without '=' are skipped; answers starts false here to show that Parse sets it true
  // when no answers line is given.
  const TvState state = ScriptSource::Parse(
      "; a comment\r\nchannel=12\r\ndvd=1\nmedia=0\n#TV.Now.title=a=b\nnonsense\n", &answers);
  EXPECT_TRUE(answers);
  EXPECT_EQ(state.channelNumber, 12);
  EXPECT_TRUE(state.dvdPlayback);
  EXPECT_FALSE(state.mediaPlayback);
  EXPECT_EQ(state.values.at("#TV.Now.title"), "a=b");
  // channel, dvd and media fill their own fields and do not enter values.
  EXPECT_EQ(state.values.size(), 1U);
  ScriptSource::Parse("answers=0\n", &answers);
  EXPECT_FALSE(answers);
}

}  // namespace
}  // namespace tvhost
