// orvane-show against the registered server and a real varnex-lcd: pictures
// written by another program reach the glass turned by 180°, stay until the
// tool is interrupted, and go when it ends; its failures name their cause.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/com/tests/RunProgram.h"
#include "server/tests/LcdProcess.h"
#include "testing/TestEnv.h"
#include "tools/orvane-show/PictureFile.h"

extern char** environ;

namespace {

using namespace server_test;

const std::filesystem::path kFixtures = SHOW_FIXTURES;

std::string Tool() {
  return (testing_env::BinDir() / "orvane-show").string();
}

// The fixtures' black rectangles (0,0)-(9,4) and (100,40)-(102,42), turned.
lcdmodule::Glass ExpectedGlass() {
  std::vector<std::pair<int, int>> black;
  for (int y = 0; y <= 4; ++y) {
    for (int x = 0; x <= 9; ++x) black.emplace_back(x, y);
  }
  for (int y = 40; y <= 42; ++y) {
    for (int x = 100; x <= 102; ++x) black.emplace_back(x, y);
  }
  return TurnedGlass(black);
}

// orvane-show running in the background, its output into a file.
class ShowProcess {
 public:
  explicit ShowProcess(std::vector<std::string> args) {
    args.insert(args.begin(), Tool());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    m_output = testing_env::Root() / "show-output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ShowProcess() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  // Sends `signal` (0: none) and waits for the exit status; -1 when it did
  // not end normally.
  int End(int signal) {
    if (m_pid <= 0) return -1;
    if (signal != 0) kill(m_pid, signal);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Output() const {
    std::ifstream in(m_output);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  pid_t m_pid = -1;
  std::filesystem::path m_output;
};

bool WaitForGlass(const LcdProcess& lcd, const lcdmodule::Glass& expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (lcd.Read().glass == expected) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class OrvaneShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_lcd.Running());
    const auto run = testhelp::RunProgram({REGSVR_PROGRAM, "-s", ORVANE_MODULE});
    ASSERT_EQ(run.status, 0) << run.output;
  }
  LcdProcess m_lcd;
};

TEST_F(OrvaneShowTest, PicturesOfAnotherProgramShowTurnedUntilInterrupted) {
  const char* files[] = {"show-mono.bmp", "show-24.bmp", "show-8-v5.bmp", "show.pbm", "show.png"};
  for (const char* file : files) {
    ShowProcess show({(kFixtures / file).string()});
    EXPECT_TRUE(WaitForGlass(m_lcd, ExpectedGlass())) << file << "\n"
                                                      << m_lcd.Read().glass.ToText();
    EXPECT_EQ(m_lcd.Read().fields["lcd"], "on") << file;
    EXPECT_EQ(show.End(SIGINT), 0) << file << ": " << show.Output();
    // Ending releases the server, which clears the display and switches it off.
    LcdProcess::State after = m_lcd.Read();
    EXPECT_EQ(after.glass.LitCount(), 0u) << file;
    EXPECT_EQ(after.fields["lcd"], "off") << file;
    EXPECT_EQ(after.fields["handles"], "0") << file;
  }
}

TEST_F(OrvaneShowTest, OffSwitchesTheDisplayOffBeforeThePictureAndSecondsEndIt) {
  ShowProcess show({(kFixtures / "show-mono.bmp").string(), "--off", "--seconds", "0"});
  EXPECT_EQ(show.End(0), 0) << show.Output();
  const std::vector<Report> reports = m_lcd.Reports();
  const Report iicOff = {0x01, 0, 0, 0, 0, 0, 0, 0};
  const Report lcdOff = {0x04, 0, 0, 0, 0, 0, 0, 0};
  // After start-up and the clearing send: the two off reports, then the
  // picture's bytes.
  std::size_t off = 0;
  while (off + 1 < reports.size() && !(reports[off] == iicOff && reports[off + 1] == lcdOff)) ++off;
  ASSERT_LT(off + 1, reports.size());
  bool pictureAfter = false;
  for (std::size_t i = off + 2; i < reports.size(); ++i) {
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
  for (const Case& c : cases) {
    std::vector<std::string> argv = {Tool()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto run = testhelp::RunProgram(argv);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << ": " << run.output;
  }
  const auto unregister = testhelp::RunProgram({REGSVR_PROGRAM, "-u", "-s", ORVANE_MODULE});
  ASSERT_EQ(unregister.status, 0);
  const auto run = testhelp::RunProgram({Tool(), (kFixtures / "show.png").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("not registered"), std::string::npos) << run.output;
  EXPECT_EQ(m_lcd.Read().fields["handles"], "0");
}

TEST(OrvaneShowPng, GreyIsNotBlackAndDamageIsReported) {
  std::ifstream in(kFixtures / "show.png", std::ios::binary);
  const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
  const gdi::BitmapResult read = orvane_show::ReadPicture(png);
  ASSERT_TRUE(read) << read.error;
  EXPECT_EQ(read.bitmap->Width(), 128);
  EXPECT_EQ(read.bitmap->Height(), 64);
  EXPECT_TRUE(read.bitmap->IsBlack(9, 4));
  EXPECT_FALSE(read.bitmap->IsBlack(10, 4));
  EXPECT_EQ(read.bitmap->Pixel(62, 30), RGB(0x80, 0x80, 0x80));

  const std::vector<std::uint8_t> cut(png.begin(), png.begin() + 60);
  const gdi::BitmapResult damaged = orvane_show::ReadPicture(cut);
  EXPECT_FALSE(damaged);
  EXPECT_NE(damaged.error.find("PNG"), std::string::npos) << damaged.error;
}

}  // namespace
