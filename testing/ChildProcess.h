#pragma once
// Test support: a program of the build (or one found in PATH) running beside
// the test, never through a shell. Its standard output and error go to one
// file of the test's folder, its standard input reads nothing, and it cannot
// outlive the object that started it, nor the test process: a test process
// that dies without running its destructors (an abort, a crash, a CTest
// timeout) takes its programs along instead of leaving them holding ports,
// displays and sockets.

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_env {

struct ChildOptions {
  // What the program gets when the thread that started it ends (the kernel
  // ties it to that thread, so start programs that outlive a helper thread
  // from the test's own thread). SIGTERM lets a program clean up after
  // itself (an X server its lock file); SIGKILL ends even a hung one.
  int parentDeathSignal = SIGKILL;
  // A descriptor of this process that the program gets as its descriptor 3
  // (-1: none), for programs that report through a descriptor.
  int descriptor3 = -1;
};

class ChildProcess {
 public:
  // Starts argv[0] (a path, or a name looked up in PATH) with the rest as
  // its arguments. Started() tells whether it could be started.
  explicit ChildProcess(std::vector<std::string> argv, const ChildOptions& options = {});
  // Kills (SIGKILL) and reaps the process if it still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }
  // Sends `signal` while the process has not been reaped.
  void Signal(int signal) const;
  // Reaps the process if it has ended, without waiting.
  bool Exited();
  // Waits up to `timeout` for the end: the exit status; -1 when it still runs
  // (it keeps running) or ended through a signal.
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Sends `signal` (0: none) and waits up to `timeout`; a process that has
  // not ended by then is killed. The exit status, or -1.
  int End(int signal, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  void Kill();

  // Everything the process wrote so far, standard output and error together.
  std::string Output() const;
  const std::filesystem::path& OutputFile() const { return m_output; }

 private:
  std::filesystem::path m_output;
  pid_t m_pid = -1;
  int m_status = -1;
  bool m_reaped = false;
};

// For a process forked to run test code itself: it gets `signal` when the
// thread that forked it ends, and ends at once when its parent (`parent`,
// the forking process's id taken before the fork) has already gone. Only
// system calls: safe between fork and exec.
void EndWithParent(pid_t parent, int signal = SIGKILL);

struct ProgramResult {
  int status = -1;  // as ChildProcess::Wait
  std::string output;
};

// Runs `argv` to its end (killed after `timeout`): its exit status and
// output.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         std::chrono::milliseconds timeout = std::chrono::seconds(60));
// The same with the arguments given as one text, split at spaces (no
// quoting: for the tests' fixed command lines).
ProgramResult RunProgram(const std::string& program, const std::string& args,
                         std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace testing_env
