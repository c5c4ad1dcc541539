/*
 * Checks that relative or empty XDG variables fall back to .config and .local/share under the test
 * root, and that the runtime folder is created with mode 0700.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "platform/file/Xdg.h"
#include "testing/TestEnv.h"

namespace {

TEST(Xdg, RelativeVariablesAreIgnored) {
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(file::ConfigHome(), testing_env::Root() / ".config");
  EXPECT_EQ(file::DataHome(), testing_env::Root() / ".local" / "share");
}

TEST(Xdg, RuntimeDirIsCreatedPrivate) {
  const auto dir = file::RuntimeDir();
  ASSERT_EQ(dir, testing_env::Root() / "runtime" / "varnex");
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
