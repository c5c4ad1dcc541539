// Several processes writing one root at once must not lose each other's
// changes.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/registry/Registry.h"

namespace {

using namespace registry;

// Four children each add 25 values and 25 subkeys, so 100 of each must exist at the end.
constexpr int kWriters = 4;
constexpr int kValuesEach = 25;

// A child's work: open the shared key, add its own values and keys.
int Write(int writer) {
  HKEY key = nullptr;
  // Each failing step gives its own exit code, 1, 2 or 3, which the parent sees through
  // WEXITSTATUS.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    return 1;
  }
  for (int i = 0; i < kValuesEach; ++i) {
    // Names are unique across writers: writer 2, step 7 writes value w2-7 with data 2007 and
    // subkey kw2-7.
    const std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
    const DWORD data = static_cast<DWORD>(writer * 1000 + i);
    if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                       sizeof data) != ERROR_SUCCESS) {
      return 2;
    }
    HKEY sub = nullptr;
    if (RegCreateKeyExA(key, ("k" + name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub,
                        nullptr) != ERROR_SUCCESS) {
      return 3;
    }
    RegCloseKey(sub);
  }
  RegCloseKey(key);
  return 0;
}

TEST(RegistryProcesses, ConcurrentWritersLoseNothing) {
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit with Write's result, so it never returns into the test's loop
    // nor runs atexit handlers or flushes stdio buffers inherited from the parent.
    if (pid == 0) {
      ::_exit(Write(w));
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Shared", 0, KEY_READ, &key), ERROR_SUCCESS);
  int found = 0;
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kValuesEach; ++i) {
      const std::string name = "w" + std::to_string(w) + "-" + std::to_string(i);
      DWORD data = 0;
      DWORD size = sizeof data;
      HKEY sub = nullptr;
      // A pair counts only when the value holds its writer's data and its subkey opens, so any
      // change lost between processes leaves found below 100.
      if (RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&data),
                           &size) == ERROR_SUCCESS &&
          data == static_cast<DWORD>(w * 1000 + i) &&
          RegOpenKeyExA(key, ("k" + name).c_str(), 0, KEY_READ, &sub) == ERROR_SUCCESS) {
        ++found;
        RegCloseKey(sub);
      }
    }
  }
  EXPECT_EQ(found, kWriters * kValuesEach);
  RegCloseKey(key);
}

}  // namespace
