// Which screen shows: the highest class at once, rotation within the top
// class by duration, alert never rotating, timeouts deleting.

#include <gtest/gtest.h>

#include <string>

#include "hosts/lcdproc/internal/Screens.h"

namespace {

using namespace lcdproc;

// Gives "-" when nothing shows, so an empty set still compares as a plain string.
std::string ShownId(const ScreenSet& set) {
  return set.Shown() != nullptr ? set.Shown()->id : "-";
}

// Choose runs after priority and duration are set, so the shown screen already takes the new one
// into account when the test checks it. The Add expectation fails the test on a duplicate id.
Screen& Add(ScreenSet& set, int client, const std::string& id, Priority priority, int duration) {
  EXPECT_TRUE(set.Add(client, id));
  Screen& screen = *set.Find(client, id);
  screen.priority = priority;
  screen.duration = duration;
  set.Choose();
  return screen;
}

// 64 maps to foreground, 65 and 191 to info, and 192 to background; "0" and the capitalised name
// give an empty result.
TEST(ScreenSet, Priorities) {
  EXPECT_EQ(ParsePriority("alert"), Priority::kAlert);
  EXPECT_EQ(ParsePriority("64"), Priority::kForeground);
  EXPECT_EQ(ParsePriority("65"), Priority::kInfo);
  EXPECT_EQ(ParsePriority("191"), Priority::kInfo);
  EXPECT_EQ(ParsePriority("192"), Priority::kBackground);
  EXPECT_FALSE(ParsePriority("0"));
  EXPECT_FALSE(ParsePriority("Info"));
}

// Trace: a (duration 2) shows for two ticks and b (duration 3) for three, then a comes back. bg is
// below info and never shows.
TEST(ScreenSet, TopClassRotatesByDurationAndAlertStays) {
  ScreenSet set;
  Add(set, 1, "a", Priority::kInfo, 2);
  Add(set, 2, "b", Priority::kInfo, 3);
  Add(set, 1, "bg", Priority::kBackground, 1);
  EXPECT_FALSE(set.Add(1, "a")) << "one id per client";
  EXPECT_EQ(ShownId(set), "a");
  set.Tick();
  EXPECT_EQ(ShownId(set), "a");
  set.Tick();
  EXPECT_EQ(ShownId(set), "b") << "after a's 2 ticks";
  for (int i = 0; i < 3; ++i) set.Tick();
  EXPECT_EQ(ShownId(set), "a") << "round again, background never";

  Screen& alert = Add(set, 2, "x", Priority::kAlert, 1);
  EXPECT_EQ(ShownId(set), "x") << "a higher class shows at once";
  for (int i = 0; i < 10; ++i) set.Tick();
  EXPECT_EQ(ShownId(set), "x") << "alert does not rotate";
  alert.priority = Priority::kHidden;
  set.Choose();
  EXPECT_EQ(ShownId(set), "a");

  // Removing client 1 takes both a and bg, which leaves b.
  set.RemoveClient(1);
  set.Choose();
  EXPECT_EQ(ShownId(set), "b");
  EXPECT_EQ(set.TopPriority(), Priority::kInfo);
}

// The timeout counts only ticks while shown: brief (foreground) shows at once, is deleted on the
// third tick, and info takes over.
TEST(ScreenSet, TimeoutCountsShownTicksThenDeletes) {
  ScreenSet set;
  Add(set, 1, "info", Priority::kInfo, 100);
  Screen& brief = Add(set, 1, "brief", Priority::kForeground, 100);
  brief.timeout = 3;
  set.Tick();
  set.Tick();
  EXPECT_EQ(ShownId(set), "brief");
  set.Tick();
  EXPECT_EQ(ShownId(set), "info");
  EXPECT_EQ(set.Find(1, "brief"), nullptr);
  EXPECT_EQ(set.Count(), 1u);
}

}  // namespace
