/*
 * Covers three pieces of the shell's command-line handling: splitting a parameter string into
 * arguments, quoting arguments so the text splits back to them, and placing parameters into a
 * command's words. Each test walks a table of labelled cases and tags any mismatch with the case's
 * label, so a failure names the rule that broke.
 */
#include <gtest/gtest.h>

#include "platform/shell/internal/CommandLine.h"

namespace {

using shell::QuoteArgument;
using shell::SplitCommandLine;
using Args = std::vector<std::string>;

TEST(CommandLine, SplitsByThePlatformRules) {
  struct Case {
    const char* label;
    const char* text;
    Args args;
  } cases[] = {
      {"empty", "", {}},
      {"blanks only", " \t ", {}},
      {"words", "  a\tb  c ", {"a", "b", "c"}},
      {"quoted blanks", "\"a b\" c", {"a b", "c"}},
      {"quotes join with neighbours", "x\"a b\"y", {"xa by"}},
      {"empty argument", "\"\" a", {"", "a"}},
      {"doubled quote inside quotes", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"doubled quote outside quotes is empty", "a\"\"b", {"ab"}},
      {"unterminated quote runs to the end", "\"a b", {"a b"}},
      {"backslash before quote", "\\\"a\\\"", {"\"a\""}},
      {"double backslash before quote", "\"a\\\\\" b", {"a\\", "b"}},
      {"triple backslash before quote", "\"a\\\\\\\"b\"", {"a\\\"b"}},
      {"backslashes elsewhere are literal", "C:\\dir\\ a\\\\b", {"C:\\dir\\", "a\\\\b"}},
      {"shell characters are plain text",
       "; $HOME `x` | > & 'q'",
       {";", "$HOME", "`x`", "|", ">", "&", "'q'"}},
      {"line breaks are not blanks", "a\nb", {"a\nb"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.text), c.args) << c.label;
  }
}

TEST(CommandLine, QuotedArgumentsSplitBack) {
  // Covers the hard inputs for quoting: empty text, blanks, a lone quote or backslash, a trailing
  // backslash, a backslash before a quote, and shell characters; each must come back exactly.
  const Args args = {"", "plain", "a b", "\"", "\\", "a\\", "a\\\"b", "\\\\\"\" x\t", "$(x); 'y'"};
  std::string line;
  for (const auto& arg : args) {
    line += QuoteArgument(arg) + " ";
  }
  EXPECT_EQ(SplitCommandLine(line), args) << line;
}

// When the command has no %1, the parameters are appended. A word that is exactly %1 takes all
// parameters as separate words. A %1 inside a word takes only the first one. With no parameters, a
// lone %1 word is dropped and an embedded one becomes empty. Other markers such as @@u stay as
// they are.
TEST(CommandLine, ParametersGoWhereTheCommandAsksForTheFile) {
  const Args two = {"/music/my album", "x"};
  struct Case {
    const char* label;
    Args command;
    Args parameters;
    Args args;
  } cases[] = {
      {"appended without a place",
       {"VAR=1", "player"},
       two,
       {"VAR=1", "player", "/music/my album", "x"}},
      {"a word of its own takes them all",
       {"run", "@@u", "%1", "@@"},
       two,
       {"run", "@@u", "/music/my album", "x", "@@"}},
      {"inside a word, the first",
       {"--file=%1", "%1x"},
       two,
       {"--file=/music/my album", "/music/my albumx"}},
      {"no parameters: the word goes", {"a", "%1", "--f=%1"}, {}, {"a", "--f="}},
      {"an empty command", {}, two, two},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::WithParameters(c.command, c.parameters), c.args) << c.label;
  }
}

}  // namespace
