#pragma once
// Test support: the temporary folders a test process runs in.

#include <filesystem>
#include <string_view>

namespace testing_env {

// The fresh folder created for this test process; XDG_CONFIG_HOME,
// XDG_DATA_HOME and XDG_RUNTIME_DIR point into it while the tests run.
const std::filesystem::path& Root();

// A new empty folder under Root(), named after `stem`.
std::filesystem::path MakeDir(const std::string& stem);

// The suite's settings folder as the test's programs find it
// ($XDG_CONFIG_HOME/varnex, as set when called), created when missing: the
// place of Varnex.ini, VarnexRemote.ini and Varnex.lck.
std::filesystem::path SettingsDir();

// SettingsDir() / name.
std::filesystem::path SettingsFile(std::string_view name);

// The folder that holds the running test binary (build/<preset>/bin): the
// place to find helper programs built beside it.
std::filesystem::path BinDir();

}  // namespace testing_env
