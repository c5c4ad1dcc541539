#pragma once
// The platform's command-line rules, which turn a program's parameter text
// into its arguments:
//   - blanks (space, tab) outside quotes separate arguments;
//   - a double quote starts or ends a quoted part; inside one, `""` is one
//     literal quote and the part goes on;
//   - 2n backslashes before a quote give n backslashes and the quote acts;
//     2n + 1 backslashes before a quote give n backslashes and a literal
//     quote; backslashes anywhere else are literal;
//   - `""` on its own is an empty argument.

#include <string>
#include <string_view>
#include <vector>

namespace shell {

std::vector<std::string> SplitCommandLine(std::string_view parameters);

// The text that SplitCommandLine reads back as exactly `argument`.
std::string QuoteArgument(std::string_view argument);

// The arguments of a command line's words after its program, with the
// arguments of the parameter text put where the command asks for the file:
// a word "%1" stands for all of them, a "%1" inside a word for the first
// (nothing when there is none). A command without "%1" gets them at its end.
std::vector<std::string> WithParameters(const std::vector<std::string>& commandWords,
                                        const std::vector<std::string>& parameters);

}  // namespace shell
