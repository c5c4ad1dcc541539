/*
 * Turns parameter text into arguments by the quoting rules, builds the text that splits back into
 * one given argument, and fills a command's words with parameters at "%1". SplitCommandLine and
 * QuoteArgument mirror each other: backslashes are counted as a run and halved or doubled only
 * where a quote follows.
 */
#include "platform/shell/internal/CommandLine.h"

namespace shell {
namespace {
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view text) {
  std::vector<std::string> args;
  size_t i = 0;
  for (;;) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    // Trailing blanks end the scan without adding an argument, so an empty or all-blank text gives
    // no arguments.
    if (i == text.size()) return args;

    std::string arg;
    bool quoted = false;
    while (i < text.size() && (quoted || !IsBlank(text[i]))) {
      size_t backslashes = 0;
      while (i < text.size() && text[i] == '\\') {
        ++backslashes;
        ++i;
      }
      // Only a run of backslashes followed by a quote is halved: three backslashes then a quote
      // give one backslash and a literal quote, while two give one backslash and the quote toggles
      // quoting.
      if (i < text.size() && text[i] == '"') {
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
          ++i;
        } else if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
          arg += '"';  // "" inside quotes: one quote, still quoted
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
        continue;
      }
      arg.append(backslashes, '\\');
      // The run may have reached the end of the text or a blank outside quotes; then only the
      // backslashes are kept and the outer loop ends the argument.
      if (i < text.size() && (quoted || !IsBlank(text[i]))) {
        arg += text[i];
        ++i;
      }
    }
    // Pushed even when empty, so a lone pair of quotes yields an empty argument.
    args.push_back(std::move(arg));
  }
}

std::string QuoteArgument(std::string_view argument) {
  // An empty argument must still be quoted, or splitting would drop it.
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos) {
    return std::string(argument);
  }
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // A quote needs its preceding backslashes doubled plus one more to escape it: one backslash
      // before a quote becomes three, then the quote.
      out.append(backslashes * 2 + 1, '\\');
      out += '"';
    } else {
      out.append(backslashes, '\\');
      out += c;
    }
    backslashes = 0;
  }
  out.append(backslashes * 2, '\\');  // before the closing quote they must double
  out += '"';
  return out;
}

std::vector<std::string> WithParameters(const std::vector<std::string>& commandWords,
                                        const std::vector<std::string>& parameters) {
  constexpr std::string_view kFile = "%1";
  std::vector<std::string> args;
  bool placed = false;
  for (const std::string& word : commandWords) {
    if (word == kFile) {
      args.insert(args.end(), parameters.begin(), parameters.end());
      placed = true;
      continue;
    }
    std::string arg;
    size_t from = 0;
    // Each "%1" inside a word takes only the first parameter: "--in=%1" with parameters x and y
    // gives "--in=x", and y is not used.
    for (size_t at = word.find(kFile); at != std::string::npos; at = word.find(kFile, from)) {
      arg.append(word, from, at - from);
      if (!parameters.empty()) arg += parameters.front();
      from = at + kFile.size();
      placed = true;
    }
    arg.append(word, from);
    args.push_back(std::move(arg));
  }
  // Parameters are appended at the end only when no word asked for them.
  if (!placed) args.insert(args.end(), parameters.begin(), parameters.end());
  return args;
}

}  // namespace shell
