/*
 * Holds the process's temporary root folder, set once at start, and derives folders from it or
 * from the environment: numbered subfolders, the settings folder and the folder of the running
 * binary.
 */
#include "testing/TestEnv.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace testing_env {
namespace {
std::filesystem::path g_root;
std::atomic<int> g_counter{0};
}  // namespace

void SetRoot(const std::filesystem::path& root) {
  g_root = root;
}

const std::filesystem::path& Root() {
  return g_root;
}

std::filesystem::path MakeDir(const std::string& stem) {
  // The atomic counter keeps names unique within the process even across threads: MakeDir("x")
  // gives x-0, then x-1.
  auto dir = g_root / (stem + "-" + std::to_string(g_counter++));
  std::filesystem::create_directories(dir);
  return dir;
}

std::filesystem::path SettingsDir() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require, and
  // $HOME/.config is used instead.
  const std::filesystem::path base = config != nullptr && config[0] == '/'
                                         ? std::filesystem::path(config)
                                         : std::filesystem::path(std::getenv("HOME")) / ".config";
  auto dir = base / "varnex";
  std::filesystem::create_directories(dir);
  return dir;
}

std::filesystem::path SettingsFile(std::string_view name) {
  return SettingsDir() / name;
}

std::filesystem::path BinDir() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

}  // namespace testing_env
