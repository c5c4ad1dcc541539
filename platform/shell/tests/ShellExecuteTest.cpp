// Program starts through ShellExecuteA, checked with a small program that
// records its working folder, its parent and its arguments.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/shell/Shell.h"
#include "testing/TestEnv.h"

namespace {

using namespace shell;
namespace fs = std::filesystem;

// What the recorder wrote: its working folder, its parent's process id and its whole argv, argv[0]
// included.
struct Record {
  std::string cwd;
  pid_t parent = 0;
  std::vector<std::string> argv;
};

// Waits (up to a generous deadline for a loaded machine) for the record.
std::optional<Record> WaitForRecord(const fs::path& file) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(file)) {
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The record is a series of NUL-terminated fields: the folder, the parent id as decimal text,
  // then the arguments. Text after the last NUL is ignored, and fewer than three fields count as
  // no record.
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t nul = bytes.find('\0'); nul != std::string::npos; nul = bytes.find('\0', start)) {
    fields.push_back(bytes.substr(start, nul - start));
    start = nul + 1;
  }
  if (fields.size() < 3) return std::nullopt;
  Record r{fields[0], static_cast<pid_t>(std::stoi(fields[1])), {}};
  r.argv.assign(fields.begin() + 2, fields.end());
  return r;
}

// A copy of the recorder under `name` in `dir`.
fs::path InstallRecorder(const fs::path& dir, const std::string& name) {
  fs::path target = dir / name;
  // copy_file with default options throws when the target already exists.
  fs::copy_file(testing_env::BinDir() / "shell_argv_recorder", target);
  // owner_all gives the owner read, write and execute, so the copy can be run.
  fs::permissions(target, fs::perms::owner_all);
  return target;
}

// ShellExecuteA reports through its HINSTANCE result: above 32 is success, as the asserts check,
// and smaller values are the error codes compared in Failures.
std::intptr_t Code(HINSTANCE result) {
  return reinterpret_cast<std::intptr_t>(result);
}

class ShellExecuteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_record = testing_env::MakeDir("record") / "record";
    // The started program inherits this variable and writes its record to this test's own file.
    setenv("VARNEX_RECORD", m_record.c_str(), 1);
  }
  fs::path m_record;
};

// The folder, the program name and the parameters carry blanks, quotes, semicolons, $, backticks,
// $(...) and redirections. The expected argv shows they are split only by the command-line rules
// and never reach a shell: "$(touch" and "pwned)" arrive as two words, and no "pwned" or "out"
// file appears.
TEST_F(ShellExecuteTest, HostileNamesReachTheProgramUnchanged) {
  const fs::path dir = testing_env::MakeDir("hostile") / "dir with space; $HOME 'q' \"dq\"\nline";
  fs::create_directories(dir);
  const fs::path program = InstallRecorder(dir, "prog; $(touch pwned) `x` 'a' \"b\" & |");
  const fs::path marker = fs::current_path() / "pwned";

  const char* parameters =
      "plain \"with space\" a\"\"b \"quoted \"\"inner\"\" q\" ; $HOME $(touch pwned) `id` 'single' "
      "back\\slash \\\"lit\\\" \"\" >out |x";
  const HINSTANCE result =
      ShellExecuteA(nullptr, "open", program.c_str(), parameters, dir.c_str(), 1);
  ASSERT_GT(Code(result), 32);

  const auto record = WaitForRecord(m_record);
  ASSERT_TRUE(record);
  // The program runs in the given folder.
  EXPECT_EQ(record->cwd, dir.string());
  const std::vector<std::string> expected = {
      program.string(), "plain",   "with space", "ab",   "quoted \"inner\" q", ";",
      "$HOME",          "$(touch", "pwned)",     "`id`", "'single'",           "back\\slash",
      "\"lit\"",        "",        ">out",       "|x"};
  EXPECT_EQ(record->argv, expected);
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists(dir / "out"));

  // Detached: the program's parent is not us, and no child of ours is left
  // to reap.
  EXPECT_NE(record->parent, ::getpid());
  // waitpid(-1, …, WNOHANG) fails with ECHILD only when the caller has no children at all, so the
  // started program left no child, running or exited, for the test to reap.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(ShellExecuteTest, WithoutDirectoryTheCallersFolderIsKept) {
  const fs::path dir = testing_env::MakeDir("bin");
  const fs::path program = InstallRecorder(dir, "rec");
  // A null verb and an empty directory still start the program, in the test's current folder, with
  // only its own path as argument.
  ASSERT_GT(Code(ShellExecuteA(nullptr, nullptr, program.c_str(), "", "", 1)), 32);
  const auto record = WaitForRecord(m_record);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->cwd, fs::current_path().string());
  EXPECT_EQ(record->argv, std::vector<std::string>{program.string()});
}

TEST_F(ShellExecuteTest, BareNamesAreFoundAlongPath) {
  const fs::path dir = testing_env::MakeDir("path");
  InstallRecorder(dir, "varnex-test-tool");
  setenv("PATH", (dir.string() + ":/usr/bin:/bin").c_str(), 1);
  // A bare name is looked up along PATH and the verb matches regardless of case; argv[0] is the
  // full path that was found.
  ASSERT_GT(Code(ShellExecuteA(nullptr, "OPEN", "varnex-test-tool", "x", nullptr, 1)), 32);
  const auto record = WaitForRecord(m_record);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->argv, (std::vector<std::string>{(dir / "varnex-test-tool").string(), "x"}));
}

// A file that is not a program, even one carrying the execute bit, and a folder are handed to
// xdg-open from PATH with the path as its only argument, and the parameters are dropped. A name
// beginning with "-" or holding "; $x" still arrives as one unchanged argument.
TEST_F(ShellExecuteTest, DocumentsAndFoldersGoToXdgOpen) {
  const fs::path opener = testing_env::MakeDir("opener");
  InstallRecorder(opener, "xdg-open");
  setenv("PATH", opener.c_str(), 1);
  const fs::path docs = testing_env::MakeDir("docs");
  const fs::path document = docs / "-song; $x.mp3";
  std::ofstream(document) << "not a program";
  // Media on a stick formatted for another system carry the execute bit.
  const fs::path marked = docs / "song.mp3";
  std::ofstream(marked) << "ID3 not a program";
  fs::permissions(marked, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);

  struct Case {
    const char* label;
    fs::path file;
  } cases[] = {{"document", document}, {"executable document", marked}, {"folder", docs}};
  for (const auto& c : cases) {
    // The previous case's record is removed, so the wait sees only this case's file.
    fs::remove(m_record);
    ASSERT_GT(Code(ShellExecuteA(nullptr, "open", c.file.c_str(), "ignored", nullptr, 1)), 32)
        << c.label;
    const auto record = WaitForRecord(m_record);
    ASSERT_TRUE(record) << c.label;
    EXPECT_EQ(record->argv, (std::vector<std::string>{"xdg-open", c.file.string()})) << c.label;
  }

  // Without an opener, documents have no association.
  setenv("PATH", testing_env::MakeDir("empty").c_str(), 1);
  // With no xdg-open on PATH the result is SE_ERR_NOASSOC.
  EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", document.c_str(), nullptr, nullptr, 1)),
            SE_ERR_NOASSOC);
}

// A file text with blanks is taken as a command line. Its first word is looked up on PATH, and the
// parameters, split so their quotes go, take the place of %1.
TEST_F(ShellExecuteTest, ACommandLineRunsItsProgramWithTheFileWhereItAsks) {
  const fs::path bin = testing_env::MakeDir("wrappers");
  const fs::path recorder = InstallRecorder(bin, "flatpak");
  setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
  const std::string album = (testing_env::MakeDir("music") / "my album").string();
  const std::string quoted = "\"" + album + "\"";

  // A wrapper that forwards the files between its markers.
  ASSERT_GT(Code(ShellExecuteA(nullptr, "open",
                               "flatpak run --file-forwarding org.example.Player @@u %1 @@",
                               quoted.c_str(), nullptr, 1)),
            32);
  auto record = WaitForRecord(m_record);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->argv, (std::vector<std::string>{recorder.string(), "run", "--file-forwarding",
                                                    "org.example.Player", "@@u", album, "@@"}));

  // A wrapper that sets the environment: the recorder writes where the
  // variable it set says.
  const fs::path envRecord = testing_env::MakeDir("env") / "record";
  // env runs from /usr/bin or /bin, sets the variable and then runs the recorder, so the record
  // lands at envRecord and env itself does not appear in the recorded argv.
  const std::string command = "env VARNEX_RECORD=" + envRecord.string() + " " + recorder.string();
  ASSERT_GT(Code(ShellExecuteA(nullptr, "open", command.c_str(), quoted.c_str(), nullptr, 1)), 32);
  record = WaitForRecord(envRecord);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->argv, (std::vector<std::string>{recorder.string(), album}));
}

// Each failure gives its own code. A missing file or bare name gives SE_ERR_FNF, a missing folder
// SE_ERR_PNF and an unknown verb SE_ERR_NOASSOC. An executable that starts with the ELF magic but
// holds no image gives ERROR_BAD_FORMAT. A command line's first word is judged the same way.
TEST_F(ShellExecuteTest, Failures) {
  const fs::path dir = testing_env::MakeDir("fail");
  const fs::path program = InstallRecorder(dir, "rec");
  const fs::path noFormat = dir / "garbage";
  std::ofstream(noFormat) << "\x7f"
                             "ELF but no image follows";
  fs::permissions(noFormat, fs::perms::owner_all);
  std::ofstream(dir / "notes.txt") << "a document";
  // PATH holds only this folder, so bare names are looked for only here.
  setenv("PATH", dir.c_str(), 1);

  struct Case {
    const char* label;
    const char* verb;
    std::string file;
    const char* directory;
    std::intptr_t code;
  } cases[] = {
      {"missing file", "open", (dir / "missing").string(), nullptr, SE_ERR_FNF},
      {"missing bare name", "open", "no-such-program-anywhere", nullptr, SE_ERR_FNF},
      {"empty file name", "open", "", nullptr, SE_ERR_FNF},
      {"missing directory", "open", program.string(), "/no/such/folder", SE_ERR_PNF},
      {"unknown verb", "print", program.string(), nullptr, SE_ERR_NOASSOC},
      {"not a program", "open", noFormat.string(), nullptr, ERROR_BAD_FORMAT},
      {"a command line of a missing program", "open", "no-such-program --x %1", nullptr,
       SE_ERR_FNF},
      {"a command line of a document", "open", (dir / "notes.txt").string() + " %1", nullptr,
       ERROR_BAD_FORMAT},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Code(ShellExecuteA(nullptr, c.verb, c.file.c_str(), nullptr, c.directory, 1)), c.code)
        << c.label;
  }
  // None of the failures may leave a child process or start the recorder.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "no child left behind";
  EXPECT_FALSE(fs::exists(m_record));
}

}  // namespace
