/*
 * Checks SharedFile's exclusive writer and shared reader modes. A writer creates or empties its
 * file while readers can still open it. A second writer gets ERROR_SHARING_VIOLATION and leaves
 * the holder's bytes alone, while broken paths give other codes. A closed object answers
 * ERROR_INVALID_HANDLE. The hold lasts only as long as the opening process and is not passed to
 * programs it starts.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/file/SharedFile.h"
#include "testing/ChildProcess.h"
#include "testing/FileText.h"
#include "testing/TestEnv.h"

namespace {

using testing_env::ReadFileText;

using file::Access;
using file::SharedFile;
using namespace std::string_literals;

void Spit(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// One Read of up to 64 bytes takes a whole record here, since every record written is shorter;
// building the string from the byte count keeps NUL bytes.
std::string ReadAll(SharedFile& reader) {
  char buffer[64] = {};
  DWORD read = 0;
  EXPECT_EQ(reader.Read(buffer, sizeof buffer, &read), ERROR_SUCCESS);
  return std::string(buffer, read);
}

TEST(SharedFile, WriterCreatesOrEmptiesAndOthersStillRead) {
  const auto path = testing_env::MakeDir("hold") / "Varnex.lck";
  SharedFile writer;
  ASSERT_EQ(writer.Open(path.c_str(), Access::kExclusiveWriter), ERROR_SUCCESS);
  ASSERT_TRUE(std::filesystem::exists(path));
  // The count 6 includes the literal's terminating NUL, so the file holds "a\tb\tc\0", which is
  // why the comparison uses an s-literal.
  ASSERT_EQ(writer.Write("a\tb\tc", 6), ERROR_SUCCESS);

  SharedFile reader;
  ASSERT_EQ(reader.Open(path.c_str(), Access::kSharedReader), ERROR_SUCCESS);
  EXPECT_EQ(ReadAll(reader), "a\tb\tc\0"s);
  writer.Close();

  // The record is made longer while nobody holds the file, so an empty file after reopening shows
  // the writer truncates rather than overwriting in place.
  Spit(path, "old record that is longer");
  ASSERT_EQ(writer.Open(path.c_str(), Access::kExclusiveWriter), ERROR_SUCCESS);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

// The second writer must be refused as a sharing conflict and must not empty
// the holder's record on its way.
TEST(SharedFile, SecondWriterIsRefusedAndLeavesTheRecord) {
  const auto path = testing_env::MakeDir("hold") / "Varnex.lck";
  SharedFile holder;
  ASSERT_EQ(holder.Open(path.c_str(), Access::kExclusiveWriter), ERROR_SUCCESS);
  ASSERT_EQ(holder.Write("record", 7), ERROR_SUCCESS);
  EXPECT_TRUE(file::IsHeldByWriter(path.c_str()));

  SharedFile other;
  EXPECT_EQ(other.Open(path.c_str(), Access::kExclusiveWriter), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(other.IsOpen());
  // The refused open must not have truncated the file: all 7 bytes, NUL included, are still there.
  EXPECT_EQ(ReadFileText(path), "record\0"s);

  holder.Close();
  EXPECT_FALSE(file::IsHeldByWriter(path.c_str()));
  EXPECT_EQ(other.Open(path.c_str(), Access::kExclusiveWriter), ERROR_SUCCESS);
}

TEST(SharedFile, FailuresOtherThanSharingAreToldApart) {
  const auto dir = testing_env::MakeDir("bad");
  // An ordinary blocking open of a FIFO waits for the other end; this case requires Open to return
  // with an error instead.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::filesystem::path path;
  } cases[] = {
      {"missing folder", dir / "nowhere" / "Varnex.lck"},
      {"a folder", dir},
      {"a fifo (must not hang)", dir / "fifo"},
      {"empty path", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SharedFile writer;
    const LONG result = writer.Open(c.path.c_str(), Access::kExclusiveWriter);
    EXPECT_NE(result, ERROR_SUCCESS);
    // Only a real hold may be reported as a sharing violation, so a caller can tell "held by
    // another" apart from a bad path.
    EXPECT_NE(result, ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(writer.IsOpen());
    SharedFile reader;
    EXPECT_NE(reader.Open(c.path.c_str(), Access::kSharedReader), ERROR_SUCCESS);
  }
  SharedFile closed;
  // read starts non-zero so the check shows that Read on a closed object resets it to 0.
  DWORD read = 7;
  char byte = 0;
  EXPECT_EQ(closed.Read(&byte, 1, &read), ERROR_INVALID_HANDLE);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(closed.Write("x", 1), ERROR_INVALID_HANDLE);
}

// The hold belongs to the process that opened the file: it ends when that
// process dies, and a program started meanwhile does not inherit it.
TEST(SharedFile, HoldEndsWithItsProcessAndIsNotInherited) {
  const auto path = testing_env::MakeDir("hold") / "Varnex.lck";
  // The child sends one byte once its open has finished, so the parent tries its own open only
  // while the child holds the file.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t self = ::getpid();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // It waits to be killed: a test that stops early must not leave it.
    testing_env::EndWithParent(self);
    SharedFile holder;
    const char ok = holder.Open(path.c_str(), Access::kExclusiveWriter) == ERROR_SUCCESS ? 1 : 0;
    (void)!::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  // Blocks until the child writes; ok is 1 only when the child's open succeeded.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  SharedFile mine;
  EXPECT_EQ(mine.Open(path.c_str(), Access::kExclusiveWriter), ERROR_SHARING_VIOLATION);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // After SIGKILL and waitpid the child is gone, and the same object can now open the file, so the
  // hold ended with that process.
  EXPECT_EQ(mine.Open(path.c_str(), Access::kExclusiveWriter), ERROR_SUCCESS);

  // A program started while the file is held must not keep the hold alive.
  testing_env::ChildProcess sleeper({"sleep", "30"});
  ASSERT_TRUE(sleeper.Started());
  mine.Close();
  SharedFile next;
  EXPECT_EQ(next.Open(path.c_str(), Access::kExclusiveWriter), ERROR_SUCCESS);
}

}  // namespace
