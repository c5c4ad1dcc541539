// Entry point of every unit test binary. Each test process works in its own
// temporary XDG folders, so tests never touch a user's settings, registry or
// running windows, and can run side by side.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace testing_env {
void SetRoot(const std::filesystem::path& root);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);

  std::string pattern = (std::filesystem::temp_directory_path() / "varnex-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    perror("mkdtemp");
    return 2;
  }
  const std::filesystem::path root = pattern;
  for (const char* sub : {"config", "data", "runtime"}) {
    std::filesystem::create_directories(root / sub);
  }
  chmod((root / "runtime").c_str(), 0700);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  setenv("HOME", root.c_str(), 1);
  testing_env::SetRoot(root);
  // Windows stay a model nobody sees, also for the programs tests start; a
  // test of the desktop asks for it itself.
  setenv("VARNEX_HEADLESS", "1", 1);

  const int result = RUN_ALL_TESTS();

  if (getenv("VARNEX_KEEP_TEST_DIR") == nullptr) {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  return result;
}
