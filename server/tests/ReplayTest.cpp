// The replay tool: scripts in, report lines and remote-control lines out,
// with the conventions of its commands and its refusal of malformed lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/gdi/BmpFile.h"
#include "server/replay/ReplayRunner.h"
#include "testing/ChildProcess.h"
#include "testing/TestEnv.h"

namespace {

using Lines = std::vector<std::string>;

struct Outcome {
  int status = 0;
  Lines lines;
  std::string error;
};

Outcome Replay(const std::string& script, const std::filesystem::path& folder = ".") {
  std::ostringstream out;
  std::ostringstream err;
  Outcome outcome;
  {
    replay::ReplayRunner runner(folder, out, err);
    std::istringstream in(script);
    outcome.status = runner.Run(in);
  }
  std::istringstream printed(out.str());
  for (std::string line; std::getline(printed, line);) {
    outcome.lines.push_back(line);
  }
  outcome.error = err.str();
  return outcome;
}

Lines Slice(const Lines& lines, std::size_t from, std::size_t count) {
  return Lines(lines.begin() + std::min(from, lines.size()),
               lines.begin() + std::min(lines.size(), from + count));
}

const std::string kRc5On = "0c 01 00 00 00 00 00 00";
const std::string kLcdOn = "04 01 00 00 00 00 00 00";
const std::string kDisplayOn = "05 01 3f 00 00 00 00 00";
const std::string kIicOn = "01 01 00 00 00 00 00 00";

TEST(ReplayTest, ConstructionFirstNotificationPictureAndKeys) {
  const auto folder = testing_env::MakeDir("replay");
  std::ofstream(folder / "dot.pbm") << "P1\n2 1\n0 1\n";
  const Outcome outcome = Replay(
      "# the display is there before the component\n"
      "device 0x07C0 0x1501 8\n"
      "create\n"
      "notify   # the deferred first notification\n"
      "picture dot.pbm\n"
      "led 1 1\n"
      "input 0c 35 5e\n"
      "input 0C 35 3E 00 00 00 00 00\n"
      "input 02 35\n",
      folder);
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  // The picture: 176 runs with their addresses and 16 port writes.
  ASSERT_EQ(outcome.lines.size(), 4u + 208 + 3 + 368 + 1 + 2);
  EXPECT_EQ(Slice(outcome.lines, 0, 5),
            (Lines{kRc5On, kLcdOn, kDisplayOn, kIicOn, "02 c2 70 df 00 00 00 00"}));
  EXPECT_EQ(
      Slice(outcome.lines, 212, 9),
      (Lines{kLcdOn, kDisplayOn, kIicOn,
             // The 2 × 1 picture: its black pixel at (1, 0), every
             // other byte outside it and therefore changed.
             "02 c2 70 df 00 00 00 00", "05 03 c0 40 b8 00 00 00", "05 86 00 01 00 00 00 00",
             "05 03 c0 46 b8 00 00 00", "05 86 00 00 00 00 00 00", "05 03 c0 4c b8 00 00 00"}));
  EXPECT_EQ(Slice(outcome.lines, outcome.lines.size() - 3, 3),
            (Lines{"02 c2 70 ee 00 00 00 00", "ir 30 53 0", "ir 30 117 1"}));
}

TEST(ReplayTest, CommandsWithoutComponentAreIgnoredAndUnplugFindsTheDisplay) {
  const Outcome outcome = Replay(
      "unplug\n"                  // nothing present: nothing happens
      "device 1 2 8\n"            // no display
      "device 0x1234 0x1501 8\n"  // a display under another vendor
      "unplug\n"                  // removes the display, not the first device
      "rotate 1\nled 2 1\nonoff 0\nnotify\ninput 0c 01\npicture missing.pbm\ndestroy\n"
      "create\n"                  // finds nothing to claim
      "device 0x07C0 0x1500 8\n"  // attached later: start-up, port, full frame
      "create\n");
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  ASSERT_EQ(outcome.lines.size(), 1u + 1 + 208);
  EXPECT_EQ(Slice(outcome.lines, 0, 3),
            (Lines{kRc5On, "02 c2 70 cf 00 00 00 00", "02 c2 70 df 00 00 00 00"}));
}

TEST(ReplayTest, UnplugTakesTheHeldDeviceAndInputNeedsOne) {
  const Outcome outcome = Replay(
      "device 0x07C0 0x1500 8\n"
      "device 0x07C0 0x1501 8\n"
      "create\n"
      "destroy\n"
      "create\n"
      "unplug\n"  // the held IO-Warrior 40 goes; the IO-Warrior 24 is claimed
      "input 0c 01\n"
      "notify\n"
      "unplug\n"
      "input 0c 01\n");  // no display held: ignored
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  const std::size_t construction = 1 + 208;
  const std::size_t destruction = 208 + 2;
  const std::size_t claim = 2 * construction + destruction;
  ASSERT_EQ(outcome.lines.size(), claim + 5 + 208 + 1 + 3);
  EXPECT_EQ(Slice(outcome.lines, claim, 5),
            (Lines{kRc5On, kLcdOn, kDisplayOn, kIicOn, "02 c2 70 ef 00 00 00 00"}));
  EXPECT_EQ(Slice(outcome.lines, claim + 5 + 208, 4),
            (Lines{"ir 0 65 0", kLcdOn, kDisplayOn, kIicOn}));
}

TEST(ReplayTest, MalformedLineStopsTheRunWithItsNumber) {
  struct Case {
    const char* line;
    std::string error;
  };
  const Case cases[] = {
      {"fly", "line 3: unknown command 'fly'\n"},
      {"device 1 2", "line 3: usage: device VID PID LEN\n"},
      {"device 0x10000 1 8", "line 3: vendor id '0x10000' is not a number from 0 to 0xFFFF\n"},
      {"device 1 -2 8", "line 3: product id '-2' is not a number from 0 to 0xFFFF\n"},
      {"led 0 1", "line 3: LED '0' is not 1 to 5\n"},
      {"led 1 2", "line 3: '2' is not 0 or 1\n"},
      {"rotate", "line 3: usage: rotate 0|1\n"},
      {"onoff yes", "line 3: 'yes' is not 0 or 1\n"},
      {"create now", "line 3: usage: create\n"},
      {"input", "line 3: usage: input HH HH ... (report id first)\n"},
      {"input 0c 1ff", "line 3: '1ff' is not a hex byte\n"},
      {"input 0c 0 0 0 0 0 0 0 0",
       "line 3: 9 bytes, more than the held device's input report "
       "length 8\n"},
      {"picture", "line 3: usage: picture FILE\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome =
        Replay(std::string("device 0x07C0 0x1500 8\ncreate\n") + c.line + "\ncreate\nonoff 0\n");
    EXPECT_EQ(outcome.status, replay::ReplayRunner::kMalformed) << c.line;
    EXPECT_EQ(outcome.error, c.error) << c.line;
    EXPECT_EQ(outcome.lines.size(), 1u + 208) << c.line << ": the lines before ran, none after";
  }
}

TEST(ReplayTest, BmpPicturesOfEitherDepth) {
  const auto folder = testing_env::MakeDir("replay");
  // One bit: a single black pixel at (3, 0) on white.
  auto mono = gdi::Bitmap::Create(8, 1, 1);
  mono->Fill(RGB(255, 255, 255));
  mono->SetPixel(3, 0, RGB(0, 0, 0));
  ASSERT_TRUE(gdi::WriteBmpFile(folder / "mono.bmp", *mono, nullptr));
  // 24 bits, 128 × 64: black at (3, 0) again, and a grey pixel at (5, 0),
  // which is unlit but a different colour from the white before.
  auto colour = gdi::Bitmap::Create(128, 64, 24);
  colour->Fill(RGB(255, 255, 255));
  colour->SetPixel(3, 0, RGB(0, 0, 0));
  colour->SetPixel(5, 0, RGB(40, 40, 40));
  ASSERT_TRUE(gdi::WriteBmpFile(folder / "colour.bmp", *colour, nullptr));

  const Outcome outcome =
      Replay("device 0x07C0 0x1501 8\ncreate\npicture mono.bmp\npicture colour.bmp\n", folder);
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  // The 8 × 1 picture changes every byte; the stretched frame is then
  // white but for columns 48..63 of rows 0..63: 16 columns × 8 pages of
  // black that the 24-bit picture turns back to white.
  const std::size_t construction = 4 + 208;
  ASSERT_GT(outcome.lines.size(), construction + 368);
  EXPECT_EQ(
      Slice(outcome.lines, construction, 3),
      (Lines{"02 c2 70 df 00 00 00 00", "05 03 c0 40 b8 00 00 00", "05 86 00 00 00 01 00 00"}));
  EXPECT_EQ(Slice(outcome.lines, construction + 368, 4),
            (Lines{"02 c2 70 df 00 00 00 00", "05 03 c0 43 b8 00 00 00", "05 81 01 00 00 00 00 00",
                   "05 03 c0 45 b8 00 00 00"}));
}

TEST(ReplayTest, UnreadablePictureStopsTheRun) {
  const auto folder = testing_env::MakeDir("replay");
  std::ofstream(folder / "bad.pbm") << "P1\n2 2\n1\n";
  for (const char* file : {"missing.pbm", "bad.pbm"}) {
    const Outcome outcome = Replay(std::string("create\npicture ") + file + "\n", folder);
    EXPECT_EQ(outcome.status, replay::ReplayRunner::kFailed) << file;
    EXPECT_TRUE(outcome.error.starts_with("line 2: ")) << outcome.error;
  }
}

TEST(ReplayTest, ProgramRunsAScriptFileAndReportsMalformedLines) {
  const auto folder = testing_env::MakeDir("replay-program");
  std::ofstream(folder / "script") << "device 0x07C0 0x1501 8\ncreate\nnotify\nled 9 1\n";
  const testing_env::ProgramResult run =
      testing_env::RunProgram({ORVANE_REPLAY_PATH, (folder / "script").string()});
  EXPECT_EQ(run.status, 2);
  // The fourth line's fault, once, wherever it fell among the report lines
  // of the three good lines (standard output and error share one file).
  std::string reports = run.output;
  const std::string fault = "line 4: LED '9' is not 1 to 5\n";
  const std::size_t at = reports.find(fault);
  ASSERT_NE(at, std::string::npos) << run.output;
  reports.erase(at, fault.size());
  EXPECT_EQ(reports.find(fault), std::string::npos) << run.output;
  EXPECT_EQ(std::count(reports.begin(), reports.end(), '\n'), 4 + 208 + 3) << run.output;
}

}  // namespace
