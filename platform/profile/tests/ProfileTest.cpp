/*
 * Tests GetPrivateProfileStringA and WritePrivateProfileStringA against real files in fresh
 * folders. It covers buffer truncation and the returned counts, file creation without creating
 * parent folders, rejection of line breaks in values, and NUL-separated key and section lists with
 * removals. It also has forked processes writing one file at once.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/profile/Profile.h"
#include "testing/FileText.h"
#include "testing/TestEnv.h"

namespace {

using testing_env::ReadFileText;

using profile::GetPrivateProfileStringA;
using profile::WritePrivateProfileStringA;

// Reads one value through a fixed 260-byte buffer; def defaults to "" so callers may leave it out.
std::string Get(const std::string& file, LPCSTR section, LPCSTR key, LPCSTR def = "") {
  char buffer[260];
  GetPrivateProfileStringA(section, key, def, buffer, sizeof buffer, file.c_str());
  return buffer;
}

TEST(Profile, BufferTruncatesToSizeMinusOne) {
  const std::string file = (testing_env::MakeDir("ini") / "Varnex.ini").string();
  ASSERT_TRUE(
      WritePrivateProfileStringA("General", "DefaultApp", "/usr/bin/Halvent", file.c_str()));
  struct Case {
    DWORD size;
    // result is the count the call returns, the characters copied without the closing NUL, so it
    // is at most size minus one: size 9 gives 8 and "/usr/bin".
    DWORD result;
    const char* text;
  } cases[] = {{1, 0, ""},
               {2, 1, "/"},
               {9, 8, "/usr/bin"},
               {16, 15, "/usr/bin/Halven"},
               {17, 16, "/usr/bin/Halvent"},
               {260, 16, "/usr/bin/Halvent"}};
  for (const auto& c : cases) {
    char buffer[300];
    // Filling with 'x' first lets the check below prove that the call wrote nothing at or past
    // buffer[size].
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetPrivateProfileStringA("General", "DefaultApp", "", buffer, c.size, file.c_str()),
              c.result)
        << c.size;
    EXPECT_STREQ(buffer, c.text) << c.size;
    EXPECT_EQ(buffer[c.size], 'x') << c.size;
  }
  // The default, trailing blanks cut, obeys the same limit.
  char buffer[4];
  // "abcdef  " is trimmed to "abcdef" and then cut to 3 characters so it fits 4 bytes with its
  // NUL.
  EXPECT_EQ(GetPrivateProfileStringA("General", "Missing", "abcdef  ", buffer, 4, file.c_str()),
            3u);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(Get(file, "General", "Missing", nullptr), "");
  // A file that does not exist yields the default, trimmed.
  EXPECT_EQ(Get(file + ".none", "General", "DefaultApp", "def  "), "def");
}

TEST(Profile, FileIsCreatedButNotItsFolder) {
  const auto dir = testing_env::MakeDir("ini");
  const std::string file = (dir / "Varnex.ini").string();
  EXPECT_TRUE(WritePrivateProfileStringA("General", "DefaultApp", "", file.c_str()));
  EXPECT_EQ(ReadFileText(file), "[General]\r\nDefaultApp=\r\n");

  const std::string nested = (dir / "missing" / "Varnex.ini").string();
  EXPECT_FALSE(WritePrivateProfileStringA("General", "DefaultApp", "x", nested.c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));

  // A line break would forge entries of its own.
  EXPECT_FALSE(
      WritePrivateProfileStringA("General", "DefaultApp", "x\r\n[Global]\r\nK=v", file.c_str()));
  EXPECT_EQ(ReadFileText(file), "[General]\r\nDefaultApp=\r\n");
}

TEST(Profile, ListsAndRemovals) {
  const std::string file = (testing_env::MakeDir("ini") / "VarnexRemote.ini").string();
  std::ofstream(file) << "[Keys]\nKey12=Play\nKey13=Stop\n[Other]\n";
  char list[32];
  // With a null key the buffer gets the section's key names, each ending in NUL, plus one final
  // NUL; the result 12 counts "Key12\0Key13\0" without that last NUL.
  EXPECT_EQ(GetPrivateProfileStringA("Keys", nullptr, "", list, sizeof list, file.c_str()), 12u);
  EXPECT_EQ(std::string(list, 13), std::string("Key12\0Key13\0\0", 13));
  // In 8 bytes the section list "Keys\0Other\0" does not fit, so it is cut to "Keys\0O" and closed
  // with two NULs; the result 6 excludes both.
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", list, 8, file.c_str()), 6u);
  EXPECT_EQ(std::string(list, 8), std::string("Keys\0O\0\0", 8)) << "cut list ends in two NULs";

  // A null value removes the key, and a null key removes the whole section, header included.
  EXPECT_TRUE(WritePrivateProfileStringA("Keys", "Key12", nullptr, file.c_str()));
  EXPECT_TRUE(WritePrivateProfileStringA("Other", nullptr, nullptr, file.c_str()));
  EXPECT_EQ(ReadFileText(file), "[Keys]\nKey13=Stop\n");
}

TEST(Profile, ConcurrentWritersLoseNothing) {
  const std::string file = (testing_env::MakeDir("ini") / "Varnex.ini").string();
  constexpr int kWriters = 4;
  constexpr int kEach = 25;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    // Each child writes its own 25 keys and ends with _exit, so the forked copy skips the test
    // framework's cleanup; exit status 1 reports any failed write.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int i = 0; i < kEach; ++i) {
        const std::string key = "K" + std::to_string(w) + "_" + std::to_string(i);
        ok = WritePrivateProfileStringA(w % 2 ? "Odd" : "Even", key.c_str(), key.c_str(),
                                        file.c_str()) &&
             ok;
      }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  int found = 0;
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kEach; ++i) {
      const std::string key = "K" + std::to_string(w) + "_" + std::to_string(i);
      found += Get(file, w % 2 ? "Odd" : "Even", key.c_str()) == key ? 1 : 0;
    }
  }
  // All 100 keys must read back, so no writer's read-modify-write may overwrite another writer's
  // keys.
  EXPECT_EQ(found, kWriters * kEach);
}

}  // namespace
