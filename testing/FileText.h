#pragma once
// Test support: reading what a program or the code under test wrote.

#include <filesystem>
#include <string>
#include <vector>

namespace testing_env {

// The whole content of `path`; empty when it cannot be read.
std::string ReadFileText(const std::filesystem::path& path);

// The lines of `path` without their line ends.
std::vector<std::string> ReadFileLines(const std::filesystem::path& path);

}  // namespace testing_env
