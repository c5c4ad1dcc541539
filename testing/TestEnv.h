#pragma once
// Test support: the temporary folders a test process runs in.

#include <filesystem>

namespace testing_env {

// The fresh folder created for this test process; XDG_CONFIG_HOME,
// XDG_DATA_HOME and XDG_RUNTIME_DIR point into it while the tests run.
const std::filesystem::path& Root();

// A new empty folder under Root(), named after `stem`.
std::filesystem::path MakeDir(const std::string& stem);

// The folder that holds the running test binary (build/<preset>/bin): the
// place to find helper programs built beside it.
std::filesystem::path BinDir();

}  // namespace testing_env
