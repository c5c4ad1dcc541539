/*
 * Reads back launches.log, which the probe program appends to in $XDG_RUNTIME_DIR. Each line is
 * split at its tabs into program, working folder and argument count. ForgetLaunches deletes the
 * log so that a test counts only its own starts. AwaitLaunches polls the log every 10 ms before
 * its final read.
 */
#include "arbiter/tests/LaunchLog.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "testing/TestEnv.h"

namespace arbiter_test {
namespace {

std::filesystem::path LogPath() {
  return std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "launches.log";
}

std::vector<Launch> ReadLog() {
  std::vector<Launch> launches;
  std::ifstream in(LogPath());
  std::string line;
  // A log that does not exist yet leaves the stream failed, so the result is an empty list.
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Launch launch;
    std::string count;
    std::getline(fields, launch.program, '\t');
    std::getline(fields, launch.folder, '\t');
    std::getline(fields, count, '\t');
    // atoi yields 0 for a missing or non-numeric count field.
    launch.arguments = std::atoi(count.c_str());
    launches.push_back(launch);
  }
  return launches;
}

}  // namespace

void ForgetLaunches() {
  std::error_code ignored;
  // The error_code overload keeps a log that is already absent from throwing.
  std::filesystem::remove(LogPath(), ignored);
}

void InstallProbe(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::copy_file(testing_env::BinDir() / "arbiter_launch_probe", path,
                             std::filesystem::copy_options::overwrite_existing);
}

std::vector<Launch> AwaitLaunches(std::size_t count, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (ReadLog().size() < count && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  return ReadLog();
}

}  // namespace arbiter_test
