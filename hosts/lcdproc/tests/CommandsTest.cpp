// The protocol's commands: one reply per line (screen_set one per option),
// with the texts the clients know; the screens they leave behind.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "hosts/lcdproc/internal/Commands.h"

namespace {

using namespace lcdproc;

// Each test gets fresh screens and a client with id 1. Run returns the whole reply to one line,
// which may be several lines or empty.
class CommandsTest : public ::testing::Test {
 protected:
  std::string Run(const std::string& line) { return ExecuteLine(m_client, m_context, line); }

  void SetUp() override { m_client.id = 1; }

  ScreenSet m_screens;
  ClientState m_client;
  // It refers to m_screens, so m_screens has to stay declared before it. "driver" is the text that
  // info replies with.
  CommandContext m_context{m_screens, Greeting(), "driver", {}};
};

// The lines run in order on one client, and each builds on the state left by the ones before. noop
// fails until hello has been sent. An empty line gets no reply. screen_set with three options
// answers "success" three times. Coordinates that are not numbers or are negative are refused. A
// num widget takes 10 and refuses 11. bye returns nothing.
TEST_F(CommandsTest, TranscriptOfEveryCommand) {
  const std::vector<std::pair<std::string, std::string>> transcript = {
      {"noop", "huh? Function returned error \"noop\"\n"},
      {"hello", "connect LCDproc 0.5.9 protocol 0.4 lcd wid 21 hgt 8 cellwid 6 cellhgt 8\n"},
      {"", ""},
      {"info", "driver\n"},
      {"noop", "noop complete\n"},
      {"bogus 1", "huh? Invalid command \"bogus\"\n"},
      {"widget_set s {open", "huh? Could not parse command\n"},
      {"client_set -name {My client}", "success\n"},
      {"client_set name", "huh? Usage: client_set -name <name>\n"},
      {"client_set -bar x", "huh? invalid parameter (bar)\n"},
      {"client_add_key -exclusively Up", "success\n"},
      {"client_add_key", "huh? Usage: client_add_key [-exclusively|-shared] {<key>}+\n"},
      {"client_del_key Up Nothing", "success\n"},
      {"screen_add s", "success\n"},
      {"screen_add s", "huh? Screen already exists\n"},
      {"screen_add", "huh? Usage: screen_add <screenid>\n"},
      {"screen_set s -priority foreground name Hi -duration 16", "success\nsuccess\nsuccess\n"},
      {"screen_set s -heartbeat off -backlight blink -cursor block -cursor_x 2 -timeout 40",
       "success\nsuccess\nsuccess\nsuccess\nsuccess\n"},
      {"screen_set s -priority bogus", "huh? invalid argument at -priority\n"},
      {"screen_set s -priority", "huh? -priority requires a parameter\n"},
      {"screen_set s -foo 3", "huh? invalid parameter (foo)\n"},
      {"screen_set s -duration x", "huh? invalid argument at -duration\n"},
      {"screen_set s", "huh? What do you want to set?\n"},
      {"screen_set nos -name x", "huh? Unknown screen id\n"},
      {"widget_add s w string", "success\n"},
      {"widget_add s w2 bogus", "huh? Invalid widget type\n"},
      {"widget_add nos w string", "huh? Invalid screen id\n"},
      {"widget_add s w3", "huh? Usage: widget_add <screenid> <widgetid> <widgettype> [-in <id>]\n"},
      {"widget_add s f frame", "success\n"},
      {"widget_add s in string -in f", "success\n"},
      {"widget_add s in2 string -in nof", "huh? Error finding frame\n"},
      {"widget_set s w 1 2 {hello world}", "success\n"},
      {"widget_set s w 1 2", "huh? Wrong number of arguments\n"},
      {"widget_set s w x y z", "huh? Invalid coordinates\n"},
      {"widget_set s w -1 1 z", "huh? Invalid coordinates\n"},
      {"widget_set s nw 1 1 hi", "huh? Unknown widget id\n"},
      {"widget_set nos w 1 1 hi", "huh? Unknown screen id\n"},
      {"widget_add s i icon", "success\n"},
      {"widget_set s i 1 5 HEART_FILLED", "success\n"},
      {"widget_set s i 1 5 NOSUCH", "huh? Invalid icon name\n"},
      {"widget_add s n num", "success\n"},
      {"widget_set s n 1 10", "success\n"},
      {"widget_set s n 1 11", "huh? Invalid number\n"},
      {"widget_add s sc scroller", "success\n"},
      {"widget_set s sc 1 6 21 6 m 2 {a long text}", "success\n"},
      {"widget_set s sc 1 6 21 6 x 2 text", "huh? Invalid direction\n"},
      {"widget_set s f 1 1 21 8 21 16 v 8", "success\n"},
      {"widget_add s p pbar", "success\n"},
      {"widget_set s p 1 4 10 500 {0%} {100%}", "success\n"},
      {"widget_del s nw", "huh? Invalid widget id\n"},
      {"widget_del s f", "success\n"},
      {"key_add s Up Down", "success\n"},
      {"key_add nos Up", "huh? Unknown screen id\n"},
      {"key_del s Up", "success\n"},
      {"backlight on", "success\n"},
      {"output 3", "success\n"},
      {"output bogus", "huh? invalid parameter...\n"},
      {"sleep 1", "success\n"},
      {R"(menu_add_item "" m1 action {Do it})", "success\n"},
      {R"(menu_goto "")", "huh? Cannot find menu id\n"},
      {"screen_del s", "success\n"},
      {"screen_del s", "huh? Unknown screen id\n"},
      {"bye", ""},
  };
  // The line itself is streamed, so a failure names the step that went wrong.
  for (const auto& [line, reply] : transcript) EXPECT_EQ(Run(line), reply) << line;
  EXPECT_TRUE(m_client.leaving);
  // The braces let "My client" arrive as one argument.
  EXPECT_EQ(m_client.name, "My client");
}

TEST_F(CommandsTest, WidgetsKeepWhatWasSet) {
  Run("hello");
  Run("screen_add s");
  // The numeric priority 200 is checked below to come out as kBackground.
  Run("screen_set s -priority 200 -timeout 24");
  Run("widget_add s w string");
  Run("widget_set s w 3 4 {Gr\xFC\xDF"
      "e}");
  Run("widget_add s w string");  // again: kept as it is
  Run("widget_add s f frame");
  Run("widget_add s in string -in f");
  // Screens are looked up by client id and screen id; the fixture's client is 1.
  Screen* screen = m_screens.Find(1, "s");
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->priority, Priority::kBackground);
  EXPECT_EQ(screen->timeout, 24);
  // The three are w, f and in; the repeated add of w made no fourth.
  ASSERT_EQ(screen->widgets.size(), 3u);
  EXPECT_EQ(screen->widgets[0].text,
            "Gr\xC3\xBC\xC3\x9F"
            "e")
      << "ISO-8859-1 became UTF-8";
  EXPECT_EQ(screen->widgets[0].x, 3);
  EXPECT_TRUE(screen->widgets[0].set);
  // Deleting a frame deletes what is in it.
  Run("widget_del s f");
  // The count goes from 3 to 1: f and in are gone and w is left.
  EXPECT_EQ(screen->widgets.size(), 1u);
}

}  // namespace
