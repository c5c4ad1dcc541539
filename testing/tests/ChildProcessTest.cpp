// The child process helper: how a program starts, what it gets, and that it
// ends with the test process that started it, however that process ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "testing/ChildProcess.h"
#include "testing/WaitUntil.h"

namespace testing_env {
namespace {

using namespace std::chrono_literals;

TEST(ChildProcess, StartsByPathOrNameAndKeepsBothOutputs) {
  const ProgramResult run = RunProgram({"sh", "-c", "echo out; echo err >&2; exit 3"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.output, "out\nerr\n");
  EXPECT_EQ(RunProgram({"/bin/sh", "-c", "read line || exit 4"}).status, 4)  // input is empty
      << "standard input";

  for (const char* missing : {"/nonexistent/program", "no-such-program-anywhere", "/dev"}) {
    const ChildProcess child(std::vector<std::string>{missing});
    EXPECT_FALSE(child.Started()) << missing;
  }
  EXPECT_FALSE(ChildProcess(std::vector<std::string>{}).Started());
}

TEST(ChildProcess, HandsOverADescriptorAsItsThird) {
  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  ChildOptions options;
  options.descriptor3 = pipeFds[1];
  ChildProcess child({"sh", "-c", "echo 42 >&3"}, options);
  ::close(pipeFds[1]);
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Wait(), 0) << child.Output();
  char text[8] = {};
  EXPECT_EQ(::read(pipeFds[0], text, sizeof text), 3);
  EXPECT_STREQ(text, "42\n");
  ::close(pipeFds[0]);
}

// A test process killed outright (a CTest timeout, a crash) runs no
// destructor: its programs end all the same.
TEST(ChildProcess, EndsWhenTheProcessThatStartedItIsKilled) {
  // Orphans come to this process, so it sees how the program ended.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int ids[2];
  ASSERT_EQ(::pipe(ids), 0);
  const pid_t self = ::getpid();
  const pid_t testProcess = ::fork();
  ASSERT_GE(testProcess, 0);
  if (testProcess == 0) {
    // A stand-in test process: it starts a long program, tells its id and
    // waits to be killed.
    EndWithParent(self);
    const ChildProcess program({"sleep", "600"});
    const pid_t pid = program.Pid();
    (void)!::write(ids[1], &pid, sizeof pid);
    for (;;) {
      ::pause();
    }
  }
  ::close(ids[1]);
  pid_t program = -1;
  const ssize_t n = ::read(ids[0], &program, sizeof program);
  ::close(ids[0]);
  ::kill(testProcess, SIGKILL);
  ASSERT_EQ(::waitpid(testProcess, nullptr, 0), testProcess);
  ASSERT_EQ(n, static_cast<ssize_t>(sizeof program));
  ASSERT_GT(program, 0);

  int status = 0;
  const bool ended =
      WaitUntil([&] { return ::waitpid(program, &status, WNOHANG) == program; }, 10s);
  if (!ended) {
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
  }
  ASSERT_TRUE(ended) << "the program outlived the process that started it";
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

}  // namespace
}  // namespace testing_env
