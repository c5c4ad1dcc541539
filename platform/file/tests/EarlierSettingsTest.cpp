// Settings files of earlier versions, kept loose in the configuration
// folder, moved into the suite's settings folder: once, nothing lost.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file/EarlierSettings.h"
#include "testing/FileText.h"
#include "testing/TestEnv.h"

namespace {

namespace fs = std::filesystem;
using testing_env::ReadFileText;

using namespace std::string_literals;

// Binary mode writes \r\n and NUL bytes exactly; the std::string length carries any embedded NUL.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// from is the old configuration folder; to is the settings folder, made by MakeFolders as the
// varnex subfolder inside it.
struct Folders {
  fs::path from;
  fs::path to;
};

// Because the settings folder lies inside the old folder, both share one file system unless a case
// builds its own Folders.
Folders MakeFolders(const std::string& stem) {
  const fs::path from = testing_env::MakeDir(stem);
  fs::create_directories(from / "varnex");
  return {from, from / "varnex"};
}

// Runs the move with standard error captured.
bool Move(const Folders& folders, std::string& diagnostics) {
  ::testing::internal::CaptureStderr();
  // Standard error is captured around the call so cases can search the messages in diagnostics;
  // the returned flag is MoveEarlierSettings' own.
  const bool moved = file::MoveEarlierSettings(folders.from, folders.to);
  diagnostics = ::testing::internal::GetCapturedStderr();
  return moved;
}

TEST(EarlierSettings, MovedOnceAndNothingLost) {
  const Folders f = MakeFolders("earlier");
  const std::string keys = "[Keys]\r\n7=Play\r\n";
  // The s suffix keeps the trailing NUL in the string, so the move is checked to keep binary
  // content byte for byte.
  const std::string record = "Holder\tTitle\tholder.exe\0"s;  // the lock's record, NUL and all
  WriteText(f.from / "Varnex.ini", "[General]\r\nDefaultApp=/old\r\n");
  WriteText(f.from / "VarnexRemote.ini", keys);
  WriteText(f.from / "Varnex.lck", record);
  // A copy already in the settings folder sets up the conflict checked below.
  WriteText(f.to / "Varnex.ini", "[General]\r\nDefaultApp=/new\r\n");  // already moved by hand
  fs::create_directories(f.from / "autostart");
  WriteText(f.from / "autostart" / "Varnex.desktop", "[Desktop Entry]\n");

  std::string said;
  EXPECT_TRUE(Move(f, said));
  EXPECT_EQ(ReadFileText(f.to / "VarnexRemote.ini"), keys);
  EXPECT_EQ(ReadFileText(f.to / "Varnex.lck"), record);
  EXPECT_FALSE(fs::exists(f.from / "VarnexRemote.ini"));
  // Moved files are gone from the old folder, not copied.
  EXPECT_FALSE(fs::exists(f.from / "Varnex.lck"));
  // Both places had one: the settings folder's wins, the other stays, said once.
  EXPECT_EQ(ReadFileText(f.to / "Varnex.ini"), "[General]\r\nDefaultApp=/new\r\n");
  EXPECT_EQ(ReadFileText(f.from / "Varnex.ini"), "[General]\r\nDefaultApp=/old\r\n");
  // The message names the full path of the copy that stayed.
  EXPECT_NE(said.find((f.from / "Varnex.ini").string() + " is left where it is"), std::string::npos)
      << said;
  // The desktop reads the autostart entry where it was.
  EXPECT_TRUE(fs::exists(f.from / "autostart" / "Varnex.desktop"));

  // Once only: a file that shows up at the old place later is not touched.
  WriteText(f.from / "VarnexRemote.ini", "[Keys]\r\n8=Stop\r\n");
  // Move overwrites said, so the empty check covers only this second call.
  EXPECT_TRUE(Move(f, said));
  EXPECT_EQ(said, "");
  EXPECT_EQ(ReadFileText(f.to / "VarnexRemote.ini"), keys);
  EXPECT_EQ(ReadFileText(f.from / "VarnexRemote.ini"), "[Keys]\r\n8=Stop\r\n");
}

// What cannot be moved is reported, stays where it is, and is tried again
// at the next call.
TEST(EarlierSettings, FailuresAreReportedAndTriedAgain) {
  {
    SCOPED_TRACE("a relative symbolic link would point elsewhere from the new folder");
    const Folders f = MakeFolders("link");
    fs::create_directories(f.from / "dotfiles");
    WriteText(f.from / "dotfiles" / "Varnex.ini", "[Global]\r\n");
    // The target resolves against the old folder; moved into varnex it would name
    // varnex/dotfiles/Varnex.ini, which does not exist.
    fs::create_symlink("dotfiles/Varnex.ini", f.from / "Varnex.ini");
    WriteText(f.from / "Varnex.lck", "record");
    std::string said;
    // One file that cannot move makes the result false, yet the lock record still moves.
    EXPECT_FALSE(Move(f, said));
    EXPECT_NE(said.find((f.from / "Varnex.ini").string() + " is a relative symbolic link"),
              std::string::npos)
        << said;
    EXPECT_TRUE(fs::is_symlink(f.from / "Varnex.ini"));
    EXPECT_FALSE(fs::exists(f.to / "Varnex.ini"));
    EXPECT_EQ(ReadFileText(f.to / "Varnex.lck"), "record");  // the others still move

    // With the link replaced by the real file, the next call moves it, showing that the failed
    // call did not end further attempts.
    fs::remove(f.from / "Varnex.ini");
    fs::rename(f.from / "dotfiles" / "Varnex.ini", f.from / "Varnex.ini");
    EXPECT_TRUE(Move(f, said)) << said;
    EXPECT_EQ(ReadFileText(f.to / "Varnex.ini"), "[Global]\r\n");
  }
  {
    SCOPED_TRACE("the marker cannot be written: the move is tried again");
    const Folders f = MakeFolders("marker");
    // A non-empty folder at the marker's path makes writing the marker file fail.
    fs::create_directories(f.to / ".earlier-settings-moved" / "in-the-way");
    WriteText(f.from / "Varnex.ini", "[General]\r\n");
    std::string said;
    EXPECT_FALSE(Move(f, said));
    EXPECT_NE(said.find("cannot write"), std::string::npos) << said;
    // The settings file still moved even though the call reports failure.
    EXPECT_EQ(ReadFileText(f.to / "Varnex.ini"), "[General]\r\n");

    // remove_all is needed because the blocking folder is not empty.
    fs::remove_all(f.to / ".earlier-settings-moved");
    EXPECT_TRUE(Move(f, said)) << said;
    EXPECT_TRUE(fs::is_regular_file(f.to / ".earlier-settings-moved"));
  }
  {
    SCOPED_TRACE("the settings folder on another file system");
    const Folders f = MakeFolders("device");
    // mkdtemp replaces the XXXXXX in place, so pattern holds the created path afterwards.
    char pattern[] = "/dev/shm/varnex-settings-XXXXXX";
    struct stat here {};
    struct stat there {};
    if (::mkdtemp(pattern) == nullptr) {
      GTEST_SKIP() << "no second file system at /dev/shm";
    }
    // Equal st_dev means a rename would not cross file systems, so the case could not show the
    // failure; the temporary folder is removed before skipping.
    if (::stat(f.from.c_str(), &here) != 0 || ::stat(pattern, &there) != 0 ||
        here.st_dev == there.st_dev) {
      fs::remove_all(pattern);
      GTEST_SKIP() << "/dev/shm is on the test folder's file system";
    }
    // Here the settings folder is not inside the old one but on the other file system.
    const Folders across{f.from, pattern};
    WriteText(f.from / "VarnexRemote.ini", "[Keys]\r\n1=One\r\n");
    std::string said;
    EXPECT_FALSE(Move(across, said));
    EXPECT_NE(said.find("cannot move " + (f.from / "VarnexRemote.ini").string()), std::string::npos)
        << said;
    EXPECT_EQ(ReadFileText(f.from / "VarnexRemote.ini"), "[Keys]\r\n1=One\r\n");
    // No marker is written after the failed move, so a later call tries again.
    EXPECT_FALSE(fs::exists(across.to / ".earlier-settings-moved"));
    // The folder is outside the test root and is removed by hand.
    fs::remove_all(across.to);
  }
}

}  // namespace
