/*
 * Starts a program directly by its path with posix_spawn, without a shell or a PATH search, and
 * sends its stdout and stderr into one file under the test root. It then waits for the program to
 * end and returns its exit code together with that file's text.
 */
#pragma once
// Runs a helper program of the build without a shell and collects its exit
// status and output (stdout and stderr together).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/TestEnv.h"

extern char** environ;

namespace testhelp {

struct ProgramResult {
  // Holds the exit code of a normal exit; it stays -1 when the spawn fails or the child is ended
  // by a signal.
  int status = -1;
  std::string output;
};

inline ProgramResult RunProgram(const std::vector<std::string>& argv) {
  ProgramResult result;
  const std::string outPath = (testing_env::Root() / "program-output.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // Points descriptor 2 at the file already opened on 1, so both streams land in it in the order
  // they are written.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;
  // argv must hold at least the program path, because args[0] is the executable that is spawned.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(outPath);
  result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return result;
}

}  // namespace testhelp
