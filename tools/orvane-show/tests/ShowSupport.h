#pragma once
// Test support for orvane-show: the tool running in the background with its
// output (stdout and stderr) in a file of its own, and the glass its
// fixtures give.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "server/tests/LcdProcess.h"
#include "testing/ChildProcess.h"
#include "testing/WaitUntil.h"

namespace orvane_show_test {

inline const std::filesystem::path kFixtures = SHOW_FIXTURES;

inline std::string Tool() {
  return ORVANE_SHOW_PATH;
}

// The tool running in the background with `args`.
class ShowProcess : public testing_env::ChildProcess {
 public:
  explicit ShowProcess(std::vector<std::string> args) : ChildProcess(WithTool(std::move(args))) {}

 private:
  static std::vector<std::string> WithTool(std::vector<std::string> args) {
    args.insert(args.begin(), Tool());
    return args;
  }
};

// The fixtures' black rectangles (0,0)-(9,4) and (100,40)-(102,42), turned.
inline lcdmodule::Glass ExpectedGlass() {
  std::vector<std::pair<int, int>> black;
  for (int y = 0; y <= 4; ++y) {
    for (int x = 0; x <= 9; ++x) black.emplace_back(x, y);
  }
  for (int y = 40; y <= 42; ++y) {
    for (int x = 100; x <= 102; ++x) black.emplace_back(x, y);
  }
  return server_test::TurnedGlass(black);
}

inline bool WaitForGlass(const server_test::LcdProcess& lcd, const lcdmodule::Glass& expected) {
  return testing_env::WaitUntil([&] { return lcd.Read().glass == expected; },
                                std::chrono::seconds(20), std::chrono::milliseconds(50));
}

}  // namespace orvane_show_test
