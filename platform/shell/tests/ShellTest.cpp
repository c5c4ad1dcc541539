/*
 * Tests three calls of the shell layer. The special-folder lookup knows only CSIDL_APPDATA, which
 * it resolves to a "varnex" folder under the configuration home. The module file name comes from a
 * handle or from an address inside a module. Sleep waits at least the given milliseconds.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/shell/Shell.h"
#include "testing/TestEnv.h"

namespace {

using namespace shell;

// The folder is "varnex" inside XDG_CONFIG_HOME. It is made only when creation is asked for, and a
// loose VarnexRemote.ini in the configuration folder is moved into it.
TEST(SpecialFolder, AppDataIsTheSuitesSettingsFolder) {
  const auto config = testing_env::Root() / "fresh" / "config";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // The buffer is filled beforehand, so the test can see that a failure leaves it untouched.
  char path[MAX_PATH] = "C:\\";

  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, FALSE))
      << "missing and not to be created";
  EXPECT_STREQ(path, "C:\\");
  // Any other folder id fails even with creation allowed.
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, 5, TRUE)) << "other folders are unknown";
  EXPECT_STREQ(path, "C:\\");

  // A settings file an earlier version left loose in the configuration
  // folder comes along into the new one.
  std::filesystem::create_directories(config);
  std::ofstream(config / "VarnexRemote.ini") << "[Keys]\r\n7=Play\r\n";
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, TRUE));
  EXPECT_EQ(std::string(path), (config / "varnex").string());
  EXPECT_TRUE(std::filesystem::is_directory(config / "varnex"));
  EXPECT_FALSE(std::filesystem::exists(config / "VarnexRemote.ini"));
  EXPECT_TRUE(std::filesystem::exists(config / "varnex" / "VarnexRemote.ini"));

  unsetenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, TRUE));
  // Without XDG_CONFIG_HOME the expected folder is .config/varnex under testing_env::Root().
  EXPECT_EQ(std::string(path), (testing_env::Root() / ".config" / "varnex").string());
}

TEST(SpecialFolder, FailureKeepsTheBuffer) {
  // A folder that cannot be made: its parent is a plain file.
  const auto blocker = testing_env::Root() / "blocker";
  std::ofstream(blocker) << "x";
  setenv("XDG_CONFIG_HOME", (blocker / "config").c_str(), 1);
  char path[MAX_PATH] = "C:\\";
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, TRUE));
  EXPECT_STREQ(path, "C:\\");

  // A path longer than the caller's buffer.
  setenv("XDG_CONFIG_HOME", (testing_env::Root() / std::string(MAX_PATH, 'x')).c_str(), 1);
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, TRUE));
  EXPECT_STREQ(path, "C:\\");
}

void FunctionOfTheProgram() {}

TEST(ModuleFileName, ProgramAndLibrary) {
  char name[4096];
  // The /proc/self/exe link gives the running program's full path.
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  ASSERT_EQ(GetModuleFileNameA(nullptr, name, sizeof name), program.size());
  EXPECT_EQ(std::string(name), program);

  // Cut to size − 1 with a NUL; the result is the size.
  char small[5];
  // A buffer of 5 gets the first 4 characters and a NUL, and the result is 5, not the full length.
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
  EXPECT_EQ(std::string(small), program.substr(0, 4));

  // Sleep lives in the platform library, so its address resolves to that library, whose file name
  // comes back as an absolute path.
  const HMODULE library = ModuleFromAddress(reinterpret_cast<const void*>(&shell::Sleep));
  ASSERT_NE(library, nullptr);
  ASSERT_GT(GetModuleFileNameA(library, name, sizeof name), 0u);
  EXPECT_EQ(std::filesystem::path(name).filename(), "libvarnex-platform.so");
  EXPECT_TRUE(std::filesystem::path(name).is_absolute());

  // An address in the program itself gives the same name as the null handle.
  const HMODULE self = ModuleFromAddress(reinterpret_cast<const void*>(&FunctionOfTheProgram));
  ASSERT_GT(GetModuleFileNameA(self, name, sizeof name), 0u);
  EXPECT_EQ(std::string(name), program);
  EXPECT_EQ(ModuleFromAddress(nullptr), nullptr);
}

TEST(SleepTest, WaitsAtLeastTheTime) {
  const auto start = std::chrono::steady_clock::now();
  shell::Sleep(30);
  // The steady clock cannot be moved by clock changes, so the measured wait is real elapsed time.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

}  // namespace
