/*
 * Checks the text form of a registry root: a built tree formats, parses back equal and formats
 * again to identical text; hand-written files read as expected; and each malformed input gives a
 * fault naming its line.
 */
#include <gtest/gtest.h>

#include "platform/registry/internal/RegistryFile.h"

namespace {

using namespace registry;

TEST(RegistryFile, FormatThenParseGivesTheSameTree) {
  RegistryKey root("");
  // Twelve characters plus a NUL make 13 bytes, so the stored terminator itself must survive the
  // round trip.
  root.SetValue("", 1, std::string("root default\0", 13));
  RegistryKey& classes = root.AddSubkey("CLSID");
  // Brackets, a percent sign, a tab and a semicolon in a key name, which the formatter has to
  // encode.
  RegistryKey& odd = classes.AddSubkey("{1B5298AA} 100% [odd]\tname;");
  odd.SetValue("", 1, "OrvaneX Element");
  odd.SetValue("Bytes", 3, std::string("\0\xff\n", 3));
  odd.SetValue("Count", 4, std::string("\x2a\0\0\0", 4));
  // A type 4 value of one byte instead of four must still come back unchanged.
  odd.SetValue("Short dword", 4, std::string("\x01", 1));
  odd.SetValue("Type 7", 7, std::string("a\0\0", 3));
  odd.SetValue("Expand", 2, "$HOME");
  odd.SetValue("\"quoted\" \\name", 1, std::string("\x01\x7f\r\t\"\\\xc3\xa9", 8));
  odd.AddSubkey("Empty leaf");
  classes.AddSubkey(" spaced ");

  const std::string text = FormatRegistryFile(root, "HKEY_CLASSES_ROOT");
  RegistryKey again("");
  const auto fault = ParseRegistryFile(text, again);
  ASSERT_FALSE(fault) << fault->line << ": " << fault->message << "\n" << text;
  EXPECT_TRUE(again == root) << text;
  EXPECT_EQ(FormatRegistryFile(again, "HKEY_CLASSES_ROOT"), text);
}

TEST(RegistryFile, ReadsWhatPeopleWrite) {
  const char* text =
      "; comment\r\n"
      "\r\n"
      "  [Software\\Varnex\\Deep]  \r\n"
      "\"Name\"=sz:\"x\"\r\n"
      "[Software]\r\n"
      "@=hex:\r\n";
  RegistryKey root("");
  ASSERT_FALSE(ParseRegistryFile(text, root));
  // Lower-case lookups find the keys, and Software and Varnex exist though no line of their own
  // names them.
  RegistryKey* deep = root.Find({"software", "varnex", "deep"});
  ASSERT_NE(deep, nullptr) << "parents exist implicitly";
  ASSERT_NE(deep->FindValue("NAME"), nullptr);
  EXPECT_EQ(deep->FindValue("name")->data, "x");
  ASSERT_NE(root.Find({"Software"})->FindValue(""), nullptr);
  // An @ name is the default value, and an empty hex: list is accepted as type 3.
  EXPECT_EQ(root.Find({"Software"})->FindValue("")->type, 3u);
}

TEST(RegistryFile, FaultsNameTheirLine) {
  struct Case {
    const char* label;
    const char* text;
    int line;
  } cases[] = {
      {"unclosed key", "[a]\n[b\n", 2},
      {"empty key name", "[a\\\\b]\n", 1},
      {"bad percent escape", "[a%zz]\n", 1},
      {"key listed twice", "[a]\n[A]\n", 2},
      {"value twice", "[a]\n\"v\"=sz:\"\"\n\"V\"=sz:\"\"\n", 3},
      {"unknown type", "\"v\"=string:\"x\"\n", 1},
      {"missing quote", "\"v\"=sz:\"x\n", 1},
      {"text after quote", "\"v\"=sz:\"x\"y\n", 1},
      {"bad escape", "\"v\"=sz:\"\\q\"\n", 1},
      {"short hex escape", "\"v\"=sz:\"\\x4\"\n", 1},
      {"raw control byte", "\"v\"=sz:\"a\x01\"\n", 1},
      {"short dword", "\"v\"=dword:123\n", 1},
      {"bad hex byte", "\"v\"=hex:1,22\n", 1},
      {"trailing comma", "\"v\"=hex:11,\n", 1},
      {"bad hex type", "\"v\"=hex(x):00\n", 1},
      {"no equals", "\"v\" sz:\"x\"\n", 1},
      {"empty quoted name", "\"\"=sz:\"x\"\n", 1},
      {"stray text", "hello\n", 1},
  };
  for (const auto& c : cases) {
    RegistryKey root("");
    const auto fault = ParseRegistryFile(c.text, root);
    ASSERT_TRUE(fault) << c.label;
    EXPECT_EQ(fault->line, c.line) << c.label << ": " << fault->message;
  }
}

}  // namespace
