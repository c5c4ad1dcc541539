// orvane-show against the registered server and a real varnex-lcd: pictures
// written by another program reach the glass turned by 180°, stay until the
// tool is interrupted, and go when it ends; its failures name their cause.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "arbiter/tests/ScaledLockPause.h"
#include "platform/gdi/PictureFile.h"
#include "testing/ChildProcess.h"
#include "testing/RegisteredModule.h"
#include "testing/TestEnv.h"
#include "tools/orvane-show/tests/ShowSupport.h"

namespace {

using namespace server_test;
using namespace orvane_show_test;

// Each test needs a running varnex-lcd, registers both modules again and sets the time divisor to
// 10.
class OrvaneShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_lcd.Running());
    ASSERT_FALSE(testing_env::RegisterModule(ORVANE_PATH).empty());
    ASSERT_FALSE(testing_env::RegisterModule(VARNEXX_SCALED_PATH).empty());
    // The tool takes the display first; the control's pauses shrink tenfold.
    setenv(arbiter::kTestTimeDivisorVariable, "10", 1);
  }
  LcdProcess m_lcd;
};

// For each fixture format, one run of the tool: the glass must match, then an interrupt must end
// the run with status 0.
TEST_F(OrvaneShowTest, PicturesOfAnotherProgramShowTurnedUntilInterrupted) {
  const char* files[] = {"show-mono.bmp", "show-24.bmp", "show-8-v5.bmp", "show.pbm", "show.png"};
  for (const char* file : files) {
    ShowProcess show({(kFixtures / file).string()});
    EXPECT_TRUE(WaitForGlass(m_lcd, ExpectedGlass())) << file << "\n"
                                                      << m_lcd.Read().glass.ToText();
    EXPECT_EQ(m_lcd.Read().fields["lcd"], "on") << file;
    // SIGINT sets g_interrupted, Wait returns, and ShowThroughServer returns 0 after the server is
    // released.
    EXPECT_EQ(show.End(SIGINT), 0) << file << ": " << show.Output();
    // Ending releases the server, which clears the display and switches it off.
    LcdProcess::State after = m_lcd.Read();
    EXPECT_EQ(after.glass.LitCount(), 0u) << file;
    EXPECT_EQ(after.fields["lcd"], "off") << file;
    // No handles left shows that the tool let go of the server.
    EXPECT_EQ(after.fields["handles"], "0") << file;
  }
}

TEST_F(OrvaneShowTest, OffSwitchesTheDisplayOffBeforeThePictureAndSecondsEndIt) {
  // "--seconds 0" sets the deadline to the current time, so Wait stops at its first check and the
  // tool ends right after sending.
  ShowProcess show({(kFixtures / "show-mono.bmp").string(), "--off", "--seconds", "0"});
  EXPECT_EQ(show.End(0), 0) << show.Output();
  const std::vector<Report> reports = m_lcd.Reports();
  const Report iicOff = {0x01, 0, 0, 0, 0, 0, 0, 0};
  const Report lcdOff = {0x04, 0, 0, 0, 0, 0, 0, 0};
  // After start-up and the clearing send: the two off reports, then the
  // picture's bytes.
  std::size_t off = 0;
  while (off + 1 < reports.size() && !(reports[off] == iicOff && reports[off + 1] == lcdOff)) ++off;
  // With no such pair the scan stops at off + 1 == size. With fewer than two reports the loop
  // never runs. Either way this assertion fails.
  ASSERT_LT(off + 1, reports.size());
  bool pictureAfter = false;
  for (std::size_t i = off + 2; i < reports.size(); ++i) {
    // One matching report anywhere after the off pair is enough; the reports in between are not
    // checked.
    if (reports[i][0] == 0x05 && (reports[i][1] & 0x80) != 0 && reports[i][2] != 0) {
      pictureAfter = true;
    }
  }
  EXPECT_TRUE(pictureAfter);
}

TEST_F(OrvaneShowTest, FailuresNameTheirCause) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {"missing file", {"/nonexistent/picture.bmp"}, 1, "/nonexistent/picture.bmp"},
      {"not a picture", {(kFixtures / "README").string()}, 1, "not a BMP, PBM or PNG"},
      {"bad seconds", {(kFixtures / "show.png").string(), "--seconds", "soon"}, 2, "--seconds"},
      {"no file", {}, 2, "usage"},
  };
  // Each case runs to its end. The missing file and README cases fail in main with status 1 before
  // anything touches the display. "soon" leaves strtol's end at its start and gives status 2. No
  // file gives status 2 with the usage text.
  for (const Case& c : cases) {
    std::vector<std::string> argv = {Tool()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto run = testing_env::RunProgram(argv);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << ": " << run.output;
  }
  // Without either control nothing reaches the display.
  struct Missing {
    const char* module;
    const char* says;
  } missing[] = {{VARNEXX_SCALED_PATH, "cannot create the VarnexX control"},
                 {ORVANE_PATH, "not registered"}};
  // Order matters. After VarnexX is unregistered, Lock cannot create the control. In the next run
  // both modules are unregistered, but the server's class is looked up before the control is
  // created, so the output says "not registered".
  for (const Missing& m : missing) {
    const auto unregister = testing_env::RunProgram({VARNEX_REGSVR_PATH, "-u", "-s", m.module});
    ASSERT_EQ(unregister.status, 0) << unregister.output;
    const auto run = testing_env::RunProgram({Tool(), (kFixtures / "show.png").string()});
    EXPECT_EQ(run.status, 1) << m.module;
    EXPECT_NE(run.output.find(m.says), std::string::npos) << run.output;
    // The server was never created, so the module holds no handle.
    EXPECT_EQ(m_lcd.Read().fields["handles"], "0") << m.module;
  }
}

// No display is involved: the fixture's bytes are read directly.
TEST(OrvaneShowPng, GreyIsNotBlackAndDamageIsReported) {
  std::ifstream in(kFixtures / "show.png", std::ios::binary);
  const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
  const gdi::BitmapResult read = gdi::ReadPicture(png);
  ASSERT_TRUE(read) << read.error;
  EXPECT_EQ(read.bitmap->Width(), 128);
  EXPECT_EQ(read.bitmap->Height(), 64);
  // (9,4) is the corner of the first black rectangle; (10,4) lies just outside it.
  EXPECT_TRUE(read.bitmap->IsBlack(9, 4));
  EXPECT_FALSE(read.bitmap->IsBlack(10, 4));
  // The grey pixel keeps its own colour; it does not count as black.
  EXPECT_EQ(read.bitmap->Pixel(62, 30), RGB(0x80, 0x80, 0x80));

  // The first 60 bytes are still told apart as PNG, so the error must name that kind.
  const std::vector<std::uint8_t> cut(png.begin(), png.begin() + 60);
  const gdi::BitmapResult damaged = gdi::ReadPicture(cut);
  EXPECT_FALSE(damaged);
  EXPECT_NE(damaged.error.find("PNG"), std::string::npos) << damaged.error;
}

}  // namespace
