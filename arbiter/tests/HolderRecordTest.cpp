/*
 * Checks the lock-file record in both directions. FormatHolderRecord joins class, caption and
 * program with tabs and one closing NUL, and refuses any field a reader could not split back out.
 * ReadHolderRecord turns raw file bytes into a class and a caption, or into nothing. The table of
 * reader cases pins down the edge rules: the first NUL ends the text, only 9999 bytes are read,
 * and nothing is trimmed. The last test reads back what the writer produced and expects the same
 * class and caption.
 */
#include <gtest/gtest.h>

#include <string>

#include "arbiter/internal/HolderRecord.h"

namespace {

using arbiter::FormatHolderRecord;
using arbiter::ReadHolderRecord;
using namespace std::string_literals;

TEST(HolderRecord, FormatsFieldsWithTabsAndOneNul) {
  EXPECT_EQ(FormatHolderRecord("Winamp v1.x", "", "winamp.exe"), "Winamp v1.x\t\twinamp.exe\0"s);
  EXPECT_EQ(FormatHolderRecord("", "", ""), "\t\t\0"s);
}

TEST(HolderRecord, FormatRefusesWhatNoReaderCouldTakeBack) {
  // A class of kMaxRecordText - 2 bytes plus the two tabs fills the text limit exactly. The
  // closing NUL then makes the record kMaxRecordText + 1 bytes long, as the next check expects.
  const std::string longest(arbiter::kMaxRecordText - 2, 'x');
  ASSERT_TRUE(FormatHolderRecord(longest, "", ""));
  EXPECT_EQ(FormatHolderRecord(longest, "", "")->size(), arbiter::kMaxRecordText + 1);
  struct Case {
    const char* name;
    std::string windowClass, caption, exe;
  } cases[] = {
      {"tab in class", "a\tb", "c", "e"},   {"tab in caption", "a", "c\t", "e"},
      {"tab in program", "a", "c", "\te"},  {"nul in class", "a\0b"s, "c", "e"},
      {"nul in program", "a", "c", "e\0"s}, {"one byte too long", longest + "x", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(FormatHolderRecord(c.windowClass, c.caption, c.exe));
  }
}

// A case whose names flag is false expects no value at all. A null caption stands for 9997 'y'
// bytes: 'c' and the tab use 2 of the 9999 bytes read, so the two 'z' bytes fall outside.
TEST(HolderRecord, ReaderRules) {
  struct Case {
    const char* name;
    std::string bytes;
    bool names;
    const char* windowClass;
    const char* caption;
  } cases[] = {
      {"whole record", "Cls\tCap\tprog.exe\0"s, true, "Cls", "Cap"},
      {"no tab", "Cls Cap prog.exe\0"s, false, "", ""},
      {"empty file", "", false, "", ""},
      {"one tab: caption to the end", "Cls\tCap tion\r\n", true, "Cls", "Cap tion\r\n"},
      {"nothing trimmed", " Cls \t Cap \t", true, " Cls ", " Cap "},
      {"empty caption", "Winamp v1.x\t\twinamp.exe\0"s, true, "Winamp v1.x", ""},
      {"empty class and caption", "\t\tx\0"s, true, "", ""},
      {"text ends at the first nul", "Cls\tCa\0p\tx"s, true, "Cls", "Ca"},
      {"nul before any tab", "Cls\0\tCap\t"s, false, "", ""},
      {"rest after second tab ignored", "A\tB\tC\tD\tE", true, "A", "B"},
      {"stale bytes after the terminator", "A\tB\tC\0old\tjunk\t"s, true, "A", "B"},
      {"tab past 9999 bytes is not read", std::string(9999, 'x') + "\tcap", false, "", ""},
      {"caption cut at 9999 bytes", "c\t" + std::string(9997, 'y') + "zz", true, "c", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto holder = ReadHolderRecord(c.bytes);
    ASSERT_EQ(holder.has_value(), c.names);
    if (!c.names) {
      continue;
    }
    EXPECT_EQ(holder->windowClass, c.windowClass);
    if (c.caption != nullptr) {
      EXPECT_EQ(holder->windowCaption, c.caption);
    } else {
      EXPECT_EQ(holder->windowCaption, std::string(9997, 'y'));
    }
  }
  // NamesNoWindow is true only when class and caption are both empty. A caption "T" alone, or a
  // class "C" alone, already names a window.
  EXPECT_TRUE(ReadHolderRecord("\t\t")->NamesNoWindow());
  EXPECT_FALSE(ReadHolderRecord("\tT\t")->NamesNoWindow());
  EXPECT_FALSE(ReadHolderRecord("C\t\t")->NamesNoWindow());
}

TEST(HolderRecord, WhatIsWrittenReadsBack) {
  const auto record = FormatHolderRecord("#32770", "Halvent", "/usr/bin/halvent");
  ASSERT_TRUE(record);
  const auto holder = ReadHolderRecord(*record);
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->windowClass, "#32770");
  EXPECT_EQ(holder->windowCaption, "Halvent");
}

}  // namespace
