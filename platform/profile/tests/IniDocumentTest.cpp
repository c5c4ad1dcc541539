/*
 * Tests IniDocument through its public calls. One fixed text checks how Get and SectionNames read
 * sections, keys, quotes, comments and duplicates. Set cases compare the whole rewritten Text
 * against the expected output, and a removal sequence checks RemoveKey and RemoveSection,
 * including misses.
 */
#include <gtest/gtest.h>

#include "platform/profile/internal/IniDocument.h"

namespace {

using profile::IniDocument;

TEST(IniDocument, ReadingRules) {
  // Most lines end in CRLF, but the last two end in LF and in nothing, so the reader must accept
  // all three endings in one text.
  const IniDocument doc(
      "Before=ignored\r\n"
      "[General]\r\n"
      "DefaultApp=/usr/bin/Halvent\r\n"
      "  Spaced   =   value with  inner  blanks   \r\n"
      "Quoted=\"  kept blanks  \"\r\n"
      "Single='x'\r\n"
      "Mixed=\"x'\r\n"
      "Lone=\"\r\n"
      "Inner=a \"b\" c\r\n"
      "Semicolon=a;b\r\n"
      "  ; Commented=1\r\n"
      "#Hash=2\r\n"
      "NoEquals\r\n"
      "Empty=\r\n"
      "Dup=first\r\n"
      "dup=second\r\n"
      "Eq=a=b\r\n"
      "   [  Keys  ]  trailing text\r\n"
      "Key=1\r\n"
      "[Open\r\n"
      "Key=2\r\n"
      "[general]\r\n"
      "Late=ignored\r\n"
      "[Last]\n"
      "NoLineEnd=yes");
  struct Case {
    const char* section;
    const char* key;
    // nullopt means the key must be absent, which is not the same as an empty value: "Empty="
    // yields "", not nullopt.
    std::optional<std::string> expected;
  } cases[] = {
      {"General", "Before", std::nullopt},  // lines before the first section
      {"general", "DEFAULTAPP", "/usr/bin/Halvent"},
      {"General", "Spaced", "value with  inner  blanks"},
      {"General", "Quoted", "  kept blanks  "},
      {"General", "Single", "x"},
      {"General", "Mixed", "\"x'"},
      {"General", "Lone", "\""},
      {"General", "Inner", "a \"b\" c"},
      {"General", "Semicolon", "a;b"},
      {"General", "; Commented", std::nullopt},
      {"General", "Commented", std::nullopt},
      {"General", "#Hash", "2"},
      {"General", "NoEquals", std::nullopt},
      {"General", "Empty", ""},
      {"General", "Dup", "first"},
      {"General", "Eq", "a=b"},
      {"Keys", "Key", "1"},
      {"Open", "Key", "2"},
      {"General", "Late", std::nullopt},  // the first of duplicate sections wins
      {"Last", "NoLineEnd", "yes"},
      {"Missing", "Key", std::nullopt},
  };
  for (const auto& c : cases) {
    // The streamed section and key tell which case failed, since all cases share one test.
    EXPECT_EQ(doc.Get(c.section, c.key), c.expected) << "[" << c.section << "] " << c.key;
  }
  // Names come in order of first appearance. "[general]" adds no name because it matches "General"
  // without case, and "[Open" with no closing bracket still counts as a section.
  EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"General", "Keys", "Open", "Last"}));
}

TEST(IniDocument, WritingKeepsEverythingElse) {
  struct Case {
    const char* label;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    // after is the complete expected Text, so any change to untouched lines, their order or their
    // line endings fails the case.
    const char* after;
  } cases[] = {
      {"new file", "", "General", "DefaultApp", "/bin/x", "[General]\r\nDefaultApp=/bin/x\r\n"},
      {"existing key keeps its place", "[G]\r\nA=1\r\nB=2\r\nC=3\r\n", "g", "b", " new ",
       "[G]\r\nA=1\r\nb= new \r\nC=3\r\n"},
      {"new key after the last entry", "[G]\r\nA=1\r\n\r\n; about H\r\n[H]\r\nX=1\r\n", "G", "B",
       "2", "[G]\r\nA=1\r\nB=2\r\n\r\n; about H\r\n[H]\r\nX=1\r\n"},
      {"empty section", "[G]\r\n[H]\r\n", "G", "A", "1", "[G]\r\nA=1\r\n[H]\r\n"},
      {"LF file stays LF", "[G]\nA=1\n", "New", "K", "v", "[G]\nA=1\n[New]\nK=v\n"},
      {"last line without line end", "[G]\nA=1", "G", "B", "2", "[G]\nA=1\nB=2\n"},
      {"only the first duplicate changes", "[G]\r\nA=1\r\nA=2\r\n", "G", "A", "3",
       "[G]\r\nA=3\r\nA=2\r\n"},
      {"value written verbatim", "", "S", "K", "\"q\" ;x", "[S]\r\nK=\"q\" ;x\r\n"},
  };
  for (const auto& c : cases) {
    // Each case starts from its own document, so one Set cannot leak into the next.
    IniDocument doc(c.before);
    doc.Set(c.section, c.key, c.value);
    EXPECT_EQ(doc.Text(), c.after) << c.label;
  }
}

TEST(IniDocument, Removals) {
  IniDocument doc("[A]\r\nX=1\r\nY=2\r\n[B]\r\nZ=3\r\n[C]\r\n");
  doc.RemoveKey("a", "x");
  // "a" and "x" match "[A]" and "X=1" without regard to case, and only that line is dropped.
  EXPECT_EQ(doc.Text(), "[A]\r\nY=2\r\n[B]\r\nZ=3\r\n[C]\r\n");
  doc.RemoveSection("B");
  EXPECT_EQ(doc.Text(), "[A]\r\nY=2\r\n[C]\r\n");
  // Removing a missing key or section must change nothing, as the unchanged text below shows.
  doc.RemoveKey("A", "missing");
  doc.RemoveSection("missing");
  EXPECT_EQ(doc.Text(), "[A]\r\nY=2\r\n[C]\r\n");
}

}  // namespace
