#pragma once
// Test support: the programs the launch probe saw started.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace arbiter_test {

struct Launch {
  std::string program;  // argv[0] as the probe received it
  std::string folder;   // its working folder
  int arguments = 0;
};

// Forgets the launches logged so far.
void ForgetLaunches();

// Copies the probe program to `path` (creating its folder) so it can be
// started under that name.
void InstallProbe(const std::filesystem::path& path);

// Waits until at least `count` launches were logged (or the deadline
// passed), then a short grace period so that unexpected extra starts show
// up too, and returns them all.
std::vector<Launch> AwaitLaunches(std::size_t count,
                                  std::chrono::milliseconds deadline = std::chrono::seconds(10));

}  // namespace arbiter_test
